/*
 * Maps file-name bytes to UTF-16 text and back without loss. toText decodes the bytes as UTF-8 and
 * turns each byte that starts no valid sequence into the surrogate U+DC00 + byte. fromText
 * reverses this: toBytes has it give those bytes back, while toEscapedUtf8 runs toText first and
 * has fromText keep the surrogates' three-byte form. fromEscapedUtf8 reads that escaped form
 * straight from bytes.
 */
#include "pathtext.h"

#include "cp1251.h"
#include "utf8.h"

namespace kvirlon {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// This is exactly the range toText can produce, because a failed decode always sits at a byte of
// 0x80 or above; any byte below 0x80 decodes as itself.
bool escapedByte(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// toBytes with a choice for the escaped bytes: as themselves, or kept as the
// UTF-8 form of their surrogate.
std::string fromText(std::u16string_view text, bool keepEscapes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is one character above U+FFFF, written as its
        // four UTF-8 bytes.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            Cp1251::appendUtf8(out,
                               0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // The low half was consumed together with the high one.
            ++i;
        } else if (escapedByte(c)) {
            if (keepEscapes)
                Cp1251::appendUtf8(out, c);
            else
                out += static_cast<char>(c - kEscapeBase);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            Cp1251::appendUtf8(out, 0xFFFD);
        } else {
            Cp1251::appendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace

std::u16string PathText::toText(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8::decode(bytes, i, c);
        if (length == 0) {
            // Strict decoding refuses surrogates, so these escape values can never collide with a
            // character read from valid UTF-8.
            out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += length;
    }
    return out;
}

std::string PathText::toBytes(std::u16string_view text) {
    return fromText(text, false);
}

std::string PathText::toEscapedUtf8(std::string_view bytes) {
    return fromText(toText(bytes), true);
}

std::optional<std::string> PathText::fromEscapedUtf8(std::string_view escaped) {
    std::string out;
    out.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8::decode(escaped, i, c);
        if (length != 0) {
            // Valid sequences are copied as their original bytes.
            out.append(escaped.substr(i, length));
            i += length;
            continue;
        }
        // The three-byte form of U+DC80..U+DCFF: ED B2 80 .. ED B3 BF.
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(escaped[i + k]); };
        if (escaped.size() - i >= 3 && byte(0) == 0xED && (byte(1) == 0xB2 || byte(1) == 0xB3) &&
            (byte(2) & 0xC0) == 0x80) {
            // The code point is 0xDC00 + byte, with byte in 0x80..0xFF, and bit 6 of that byte
            // sits in the lowest bit of the second UTF-8 byte. For example, ED B3 BF gives 0x80 |
            // 0x40 | 0x3F = 0xFF, and ED B2 80 gives 0x80.
            out += static_cast<char>(0x80 | ((byte(1) & 0x01) << 6) | (byte(2) & 0x3F));
            i += 3;
            continue;
        }
        // Any other invalid byte means the input is neither valid UTF-8 nor the escaped form.
        return std::nullopt;
    }
    return out;
}

}  // namespace kvirlon
