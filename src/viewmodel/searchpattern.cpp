/*
 * Turns search text into bytes according to its kind: hex pairs, the bytes whose viewer character
 * matches each character in Windows-1251 or DOS-866, or the UTF-8 encoding. bytes() then refuses
 * an empty or oversized result.
 */
#include "searchpattern.h"

#include <array>

#include "cp1251.h"
#include "hexrow.h"

namespace kvirlon::SearchPattern {

namespace {

int hexValue(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

std::optional<std::string> fromHex(std::u32string_view text) {
    std::string out;
    int high = -1;
    for (const char32_t c : text) {
        // Blanks may fall only between whole bytes: "41 42" gives two bytes, while "4 1" is
        // refused.
        if (c == U' ' || c == U'\t') {
            if (high >= 0) return std::nullopt;  // a digit alone before a blank
            continue;
        }
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            out += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    // An odd last digit is refused.
    if (high >= 0) return std::nullopt;
    return out;
}

// Each character's byte in the code page the viewer shows: the byte whose
// shown character it is (the hidden mark only for '.' itself).
std::optional<std::string> fromCodePage(std::u32string_view text, bool dos866) {
    std::string out;
    for (const char32_t c : text) {
        bool found = false;
        // Scans upward from 0x20 and takes the lowest byte that shows as c. Control bytes are
        // never produced, and a character shown by two bytes maps to the first.
        for (unsigned b = 0x20; b < 0x100 && !found; ++b) {
            const auto byte = static_cast<unsigned char>(b);
            if (HexRow::shownChar(byte, dos866) != c || (c == HexRow::kHidden && b != '.'))
                continue;
            out += static_cast<char>(byte);
            found = true;
        }
        if (!found) return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<std::string> bytes(Kind kind, std::u32string_view text) {
    std::optional<std::string> out;
    switch (kind) {
        case Kind::Hex:
            out = fromHex(text);
            break;
        case Kind::Text1251:
        case Kind::Text866:
            out = fromCodePage(text, kind == Kind::Text866);
            break;
        case Kind::Utf8:
            // emplace makes an engaged empty string, so an empty text still ends as none below.
            out.emplace();
            for (const char32_t c : text) Cp1251::appendUtf8(*out, c);
            break;
    }
    // This check applies to every kind, so a hex text of blanks only is refused as empty.
    if (!out || out->empty() || out->size() > kMaxBytes) return std::nullopt;
    return out;
}

}  // namespace kvirlon::SearchPattern
