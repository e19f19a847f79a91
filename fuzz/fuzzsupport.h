#pragma once
// What the fuzz targets share: a failed check that stops the fuzzer with a
// message (libFuzzer then saves the input), a scratch file for the targets
// that read and write files, and a small reader that splits one input into
// the pieces a target needs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvirlon::fuzz {

// Prints what failed and aborts when ok is false.
void require(bool ok, std::string_view what);
void require(bool ok, std::string_view what, std::string_view detail);

// The path of a file in a folder of this process's own (under /dev/shm when
// there is one), the same path on every call; the folder goes at exit.
const std::string& scratchFile();

// Replaces the scratch file's content with bytes; the whole file as it is
// now. Both abort on an I/O error (that is the machine's fault, not the
// code's).
void writeScratch(std::string_view bytes);
std::string readScratch();

// Whether bytes start with a UTF-8 or a UTF-16 (either order) byte-order mark.
inline bool hasByteOrderMark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
           bytes.starts_with("\xFE\xFF");
}

// Takes the input apart from the front.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}

    // The bytes up to the next NUL (which is dropped), or all that is left.
    std::string_view field();
    // One byte (0 when nothing is left).
    std::uint8_t byte();
    // Eight bytes as an unsigned number, little end first (missing bytes 0).
    std::uint64_t number();
    // Everything not taken yet.
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

}  // namespace kvirlon::fuzz
