/*
 * Reads and writes a file's text in the form its byte-order mark names. decode picks the form from
 * the first bytes; for UTF-16 it rebuilds the text as UTF-8 through decodeUtf16 and sets an odd
 * last byte aside. encode reverses this: it writes the mark, then the text turned back into units,
 * then the kept byte. Lone surrogates travel as their three-byte UTF-8 form in both directions,
 * which is why encode decodes with surrogates allowed.
 */
#include "filetext.h"

#include <utility>

#include "cp1251.h"
#include "utf8.h"

namespace kvirlon {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Called only after a UTF-16 mark was seen, so content has at least two bytes and begin never
// passes end.
void decodeUtf16(const std::string& content, bool bigEndian, FileText& file) {
    const std::size_t begin = 2;
    // The size rounded down to even. For example, 7 bytes give end 6: two units after the mark,
    // and byte 6 goes to oddByte.
    const std::size_t end = content.size() - (content.size() % 2);
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(content[i]);
        const auto second = static_cast<unsigned char>(content[i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8) | second : first | (second << 8));
    };
    file.text.reserve(end - begin);
    for (std::size_t i = begin; i < end; i += 2) {
        char32_t c = unit(i);
        // A high surrogate joins the next unit only when that unit is a low surrogate. Otherwise
        // each is written alone as its three-byte form.
        if (c >= 0xD800 && c < 0xDC00 && i + 2 < end) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and both
                // units are consumed.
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
        // The mark is removed after the move, so the large content is never copied.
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
        // Allowed, so the lone surrogates decodeUtf16 stored come back out as their own single
        // units.
        const std::size_t length = Utf8::decode(text, pos, c, Utf8::Surrogates::Allowed);
        if (length == 0) {
            // Advancing one byte guarantees progress through any byte sequence.
            c = 0xFFFD;
            pos += 1;
        } else {
            pos += length;
        }
        // For example, U+1F600 is written as 0xD83D followed by 0xDE00.
        if (c >= 0x10000) {
            putUnit(0xD800 + ((c - 0x10000) >> 10));
            putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            putUnit(c);
        }
    }
    // The kept odd byte goes after all the units, where decode found it.
    return out + oddByte;
}

}  // namespace kvirlon
