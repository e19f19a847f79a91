#include "pathtext.h"

#include "cp1251.h"

namespace kvirlon {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool escapedByte(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// The length of the valid UTF-8 sequence at text[i] and its code point, or
// 0 when none starts there (overlong forms, surrogates and values past
// U+10FFFF are not valid).
std::size_t sequenceAt(std::string_view text, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t length;
    char32_t min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, c = b0 & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(k) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

// toBytes with a choice for the escaped bytes: as themselves, or kept as the
// UTF-8 form of their surrogate.
std::string fromText(std::u16string_view text, bool keepEscapes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            Cp1251::appendUtf8(out,
                               0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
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
        const std::size_t length = sequenceAt(bytes, i, c);
        if (length == 0) {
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
        const std::size_t length = sequenceAt(escaped, i, c);
        if (length != 0) {
            out.append(escaped.substr(i, length));
            i += length;
            continue;
        }
        // The three-byte form of U+DC80..U+DCFF: ED B2 80 .. ED B3 BF.
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(escaped[i + k]); };
        if (escaped.size() - i >= 3 && byte(0) == 0xED && (byte(1) == 0xB2 || byte(1) == 0xB3) &&
            (byte(2) & 0xC0) == 0x80) {
            out += static_cast<char>(0x80 | ((byte(1) & 0x01) << 6) | (byte(2) & 0x3F));
            i += 3;
            continue;
        }
        return std::nullopt;
    }
    return out;
}

}  // namespace kvirlon
