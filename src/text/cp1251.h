#pragma once
// Windows-1251 (Windows Cyrillic) <-> Unicode, for showing report lines and
// reading/writing 1251 text in layers that speak UTF-8.
//
// Bytes 0x00..0x7F are ASCII; 0x80..0xFF come from a fixed 128-entry table.
// Position 0x98 has no character in Windows-1251: it is shown as U+FFFD
// (REPLACEMENT CHARACTER), and U+FFFD converts back to 0x98, so every byte
// string survives toUtf8() followed by fromUtf8() unchanged.
// No function allocates anything the caller must free or throws, apart from
// std::bad_alloc of the result strings.

#include <cstddef>
#include <string>
#include <string_view>

namespace kvirlon {

class Cp1251 {
public:
    static constexpr char32_t kUndefined = U'\uFFFD';  // the character of byte 0x98

    // The Unicode character of one 1251 byte.
    static char32_t toUnicode(unsigned char byte);

    // The 1251 bytes as UTF-8 (always valid UTF-8).
    static std::string toUtf8(std::string_view bytes1251);

    // The same into a buffer the caller owns, for converting large amounts
    // without allocating: out must have room for kMaxUtf8PerByte * count
    // bytes (it may not overlap in). Returns the number of bytes written.
    static constexpr std::size_t kMaxUtf8PerByte = 3;
    static std::size_t toUtf8(const char* in, std::size_t count, char* out);

    // Converts UTF-8 text to 1251 into out (replaced). Returns false, with out
    // unspecified, when utf8 is not valid UTF-8 or holds a character that
    // Windows-1251 does not have.
    static bool fromUtf8(std::string_view utf8, std::string& out1251);

    // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
    static bool isValidUtf8(std::string_view text);

    // Appends the UTF-8 form of code point c (up to U+10FFFF; a surrogate
    // gets the three bytes the pattern gives it) to out.
    static void appendUtf8(std::string& out, char32_t c);
};

}  // namespace kvirlon
