#pragma once
// One row of the difference viewer: 16 bytes of each file at the same
// offset, side by side. Lays out which bytes are there and which differ,
// where each part of the row stands (in character columns of a fixed-pitch
// font), the characters shown for bytes, and the row as text (for copying
// and screen readers). Plain values, no widget.
//
// A row, in columns:
//   offset (digits) | 2 blanks | hex of file 1 (16 × "XX" + separator)
//   | 1 blank | characters of file 1 (16) | " | " | hex of file 2 | 1 blank
//   | characters of file 2
// In the text form the separator after a differing byte's hex digits is '*'
// (a blank otherwise), so that a difference reads without colour; a byte
// past the end of its file is "--" in hex and a blank as a character.
//
// Rows aligned across inserted and deleted bytes (AlignmentMap) show each
// file at its own offset: with twoOffsets, file 2's part has an offset
// column of its own (digits and 2 blanks) after " | ", and a cell with no
// byte of its file (absent) is "--" as past the end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvirlon {

class HexRow {
public:
    static constexpr unsigned kBytes = 16;
    static constexpr int kHexWidth = 3 * kBytes;  // "XX" and a separator per byte
    static constexpr char32_t kHidden = U'.';     // a byte with no printable character

    struct Cell {
        unsigned char byte = 0;
        bool present = false;  // the file has a byte here
        bool differs = false;  // the other file has another byte here, or none
    };
    using Cells = std::array<Cell, kBytes>;

    // The cells of a row of both files from the bytes read at its start: the
    // first n1 bytes of one and the first n2 of two are present (n1, n2 <= 16).
    static void layout(const unsigned char* one, std::size_t n1, const unsigned char* two,
                       std::size_t n2, Cells& out1, Cells& out2);

    static std::uint64_t rowOf(std::uint64_t offset) { return offset / kBytes; }
    static std::uint64_t rowStart(std::uint64_t row) { return row * kBytes; }
    // Rows that show every byte of a file of `length` bytes; at least 1.
    static std::uint64_t rowCount(std::uint64_t length);

    // Hex digits of the offset column for files up to `length` bytes: 8, or
    // as many as the last offset needs.
    static int offsetDigits(std::uint64_t length);
    // The offset in upper-case hex, padded with zeros to `digits`.
    static std::string offsetText(std::uint64_t offset, int digits);

    // The character shown for a byte: its Windows-1251 character, or with
    // dos866 its DOS-866 character for the 64 basic Russian letters (other
    // bytes above 0x7F are hidden there); control characters and 0x98 of
    // Windows-1251 are hidden (kHidden).
    static char32_t shownChar(unsigned char byte, bool dos866);

    // Columns of the parts of a row whose offset column has `digits` digits;
    // side 0 is file 1, side 1 file 2.
    static int hexColumn(int digits, int side, unsigned index, bool twoOffsets = false);
    static int charColumn(int digits, int side, unsigned index, bool twoOffsets = false);
    // The column of a side's offset (side 1 only with twoOffsets).
    static int offsetColumn(int digits, int side);
    // Characters in a whole row.
    static int width(int digits, bool twoOffsets = false);
    // The byte whose hex digits (with their separator) or character stand at
    // `column`; none for the offset and the gaps.
    struct Hit {
        int side = 0;
        unsigned index = 0;
        friend bool operator==(const Hit&, const Hit&) = default;
    };
    static std::optional<Hit> hit(int digits, int column, bool twoOffsets = false);

    // The row starting at `offset` as UTF-8 text, in the layout above.
    static std::string text(std::uint64_t offset, int digits, const Cells& one, const Cells& two,
                            bool dos866);
    // An aligned row as text (twoOffsets): each side's offset, blanks for a
    // side with no byte in the row.
    static std::string alignedText(std::optional<std::uint64_t> offset1,
                                   std::optional<std::uint64_t> offset2, int digits,
                                   const Cells& one, const Cells& two, bool dos866);

    // An offset typed by the user: decimal digits, or hex after "0x" or
    // "0X"; blanks around it are allowed. False for anything else, an empty
    // text, or a value past 2^64 - 1.
    static bool parseOffset(std::string_view text, std::uint64_t& out);
};

}  // namespace kvirlon
