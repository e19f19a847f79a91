#pragma once
// The text of a comparison report: header line, rule line and difference lines.
//
// All lines are byte strings in Windows-1251 (one byte per character).
// None of these functions touches a file, a control or any global state;
// they are safe to call from anywhere, at any time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvirlon {

// Which representations of a differing byte take part in a line,
// always laid out in the order ASCII, HEX, DEC, BIN.
struct Representations {
    bool ascii = true;
    bool hex = true;
    bool dec = true;
    bool bin = true;
    friend bool operator==(const Representations&, const Representations&) = default;
};

class ReportLayout {
public:
    // Longest difference line: a 20-digit offset, the bar, 30 cells of file 1,
    // the middle separator and 30 cells of file 2.
    static constexpr std::size_t kMaxDiffLine = 20 + 1 + 30 + 4 + 30;

    // "Nбайта|" + titles of file 1 + " : |" + titles of file 2 (11 to 65 bytes).
    static std::string headerLine(const Representations& r);

    // As many '-' as the header has characters (at most 255).
    static std::string ruleLine(const std::string& header);

    // The difference line for one offset. Offsets of 7 or more digits widen
    // the offset column; they are never cut.
    static std::string diffLine(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                                const Representations& r);

    // Writes the same bytes as diffLine() into out, which must have room for
    // kMaxDiffLine bytes, and returns how many were written. Allocates nothing.
    static std::size_t writeDiffLine(char* out, std::uint64_t offset, std::uint8_t b1,
                                     std::uint8_t b2, const Representations& r);

    // The same as writeDiffLine() followed by TextUtil::WinToDosStr on the
    // written bytes (the line as a converted report file holds it).
    static std::size_t writeDiffLine866(char* out, std::uint64_t offset, std::uint8_t b1,
                                        std::uint8_t b2, const Representations& r);

    // Length in bytes of diffLine() for these arguments, without building it.
    static std::size_t diffLineLength(std::uint64_t offset, const Representations& r);

    // Eight '0'/'1' characters, most significant bit first.
    static std::string ByteToBinStr(std::uint8_t b);

    // Flag k is bit k of the value (flag 0 has weight 1, flag 15 weight 32768).
    static std::array<std::uint8_t, 16> WordToBits(std::uint16_t value);
};

}  // namespace kvirlon
