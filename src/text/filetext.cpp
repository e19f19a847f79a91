#include "filetext.h"

#include <utility>

#include "cp1251.h"

namespace kvirlon {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Decodes one UTF-8 sequence (surrogates allowed) at text[pos]; returns its
// length, 0 when the bytes there form none.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    std::size_t length = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF) return 0;
    return length;
}

void decodeUtf16(const std::string& content, bool bigEndian, FileText& file) {
    const std::size_t begin = 2;
    const std::size_t end = content.size() - (content.size() % 2);
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(content[i]);
        const auto second = static_cast<unsigned char>(content[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : first | (second << 8));
    };
    file.text.reserve(end - begin);
    for (std::size_t i = begin; i < end; i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 2 < end) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        Cp1251::appendUtf8(file.text, c);
    }
    file.oddByte = content.substr(end);
}

}  // namespace

FileText FileText::decode(std::string content) {
    FileText file;
    if (content.starts_with(kUtf8Bom)) {
        file.form = Form::Utf8;
        file.text = std::move(content);  // not copied: the file may be large
        file.text.erase(0, kUtf8Bom.size());
    } else if (content.starts_with(kUtf16LeBom)) {
        file.form = Form::Utf16Le;
        decodeUtf16(content, false, file);
    } else if (content.starts_with(kUtf16BeBom)) {
        file.form = Form::Utf16Be;
        decodeUtf16(content, true, file);
    } else {
        file.text = std::move(content);
    }
    return file;
}

std::string FileText::encode() const {
    switch (form) {
        case Form::Plain:
            return text;
        case Form::Utf8:
            return std::string(kUtf8Bom) + text;
        case Form::Utf16Le:
        case Form::Utf16Be:
            break;
    }
    const bool bigEndian = form == Form::Utf16Be;
    std::string out(bigEndian ? kUtf16BeBom : kUtf16LeBom);
    out.reserve(2 + 2 * text.size() + oddByte.size());
    const auto putUnit = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0) {
            c = 0xFFFD;
            pos += 1;
        } else {
            pos += length;
        }
        if (c >= 0x10000) {
            putUnit(0xD800 + ((c - 0x10000) >> 10));
            putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            putUnit(c);
        }
    }
    return out + oddByte;
}

}  // namespace kvirlon
