/*
 * Converts between Windows-1251 bytes and Unicode through the 128-entry table kHigh for bytes
 * 0x80..0xFF, while bytes below 0x80 pass through as ASCII. Two lookup tables are derived from
 * kHigh on first use, each built once in a function-local static: one holds the UTF-8 bytes of
 * every 1251 byte for the buffer form of toUtf8, the other holds the 1251 byte of every character
 * up to U+FFFF for fromUtf8. appendUtf8 is the only UTF-8 encoder here and also fills the UTF-8
 * table, while decoding goes through Utf8::decode.
 */
#include "cp1251.h"

#include <array>
#include <cstdint>

#include "utf8.h"

namespace kvirlon {

namespace {

// Characters of the bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    // 0x80
    u'\u0402',
    u'\u0403',
    u'\u201A',
    u'\u0453',
    u'\u201E',
    u'\u2026',
    u'\u2020',
    u'\u2021',
    u'\u20AC',
    u'\u2030',
    u'\u0409',
    u'\u2039',
    u'\u040A',
    u'\u040C',
    u'\u040B',
    u'\u040F',
    // 0x90
    u'\u0452',
    u'\u2018',
    u'\u2019',
    u'\u201C',
    u'\u201D',
    u'\u2022',
    u'\u2013',
    u'\u2014',
    u'\uFFFD',
    u'\u2122',
    u'\u0459',
    u'\u203A',
    u'\u045A',
    u'\u045C',
    u'\u045B',
    u'\u045F',
    // 0xA0
    u'\u00A0',
    u'\u040E',
    u'\u045E',
    u'\u0408',
    u'\u00A4',
    u'\u0490',
    u'\u00A6',
    u'\u00A7',
    u'\u0401',
    u'\u00A9',
    u'\u0404',
    u'\u00AB',
    u'\u00AC',
    u'\u00AD',
    u'\u00AE',
    u'\u0407',
    // 0xB0
    u'\u00B0',
    u'\u00B1',
    u'\u0406',
    u'\u0456',
    u'\u0491',
    u'\u00B5',
    u'\u00B6',
    u'\u00B7',
    u'\u0451',
    u'\u2116',
    u'\u0454',
    u'\u00BB',
    u'\u0458',
    u'\u0405',
    u'\u0455',
    u'\u0457',
    // 0xC0..0xFF: А..Я, а..я
    u'\u0410',
    u'\u0411',
    u'\u0412',
    u'\u0413',
    u'\u0414',
    u'\u0415',
    u'\u0416',
    u'\u0417',
    u'\u0418',
    u'\u0419',
    u'\u041A',
    u'\u041B',
    u'\u041C',
    u'\u041D',
    u'\u041E',
    u'\u041F',
    u'\u0420',
    u'\u0421',
    u'\u0422',
    u'\u0423',
    u'\u0424',
    u'\u0425',
    u'\u0426',
    u'\u0427',
    u'\u0428',
    u'\u0429',
    u'\u042A',
    u'\u042B',
    u'\u042C',
    u'\u042D',
    u'\u042E',
    u'\u042F',
    u'\u0430',
    u'\u0431',
    u'\u0432',
    u'\u0433',
    u'\u0434',
    u'\u0435',
    u'\u0436',
    u'\u0437',
    u'\u0438',
    u'\u0439',
    u'\u043A',
    u'\u043B',
    u'\u043C',
    u'\u043D',
    u'\u043E',
    u'\u043F',
    u'\u0440',
    u'\u0441',
    u'\u0442',
    u'\u0443',
    u'\u0444',
    u'\u0445',
    u'\u0446',
    u'\u0447',
    u'\u0448',
    u'\u0449',
    u'\u044A',
    u'\u044B',
    u'\u044C',
    u'\u044D',
    u'\u044E',
    u'\u044F',
};

// Unicode -> 1251 for the upper half, built once from kHigh.
struct ReverseTable {
    // Indexed by code point, so only characters up to U+FFFF can be looked up. A zero entry can
    // mean "no byte" because every byte the constructor stores is 0x80 or above.
    std::array<unsigned char, 0x10000> byteOf{};  // 0 = no such character
    ReverseTable() {
        // Entry k of kHigh is stored as byte 0x80 + k. This is how the U+FFFD entry maps back to
        // its own byte, so that entry round-trips like the others.
        for (unsigned k = 0; k < kHigh.size(); ++k)
            byteOf[kHigh[k]] = static_cast<unsigned char>(0x80 + k);
    }
};

// The UTF-8 bytes of each 1251 byte, built once from kHigh.
struct Utf8Table {
    // A row holds at most kMaxUtf8PerByte bytes, which is enough because every toUnicode result is
    // below U+10000 and so takes at most three UTF-8 bytes. length[b] says how many bytes of row b
    // count.
    std::array<std::array<char, Cp1251::kMaxUtf8PerByte>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8Table() {
        for (unsigned b = 0; b < 256; ++b) {
            std::string s;
            // The table is built with appendUtf8 itself, so both toUtf8 forms give identical bytes
            // for every input.
            Cp1251::appendUtf8(s, Cp1251::toUnicode(static_cast<unsigned char>(b)));
            length[b] = static_cast<unsigned char>(s.size());
            for (std::size_t k = 0; k < s.size(); ++k) bytes[b][k] = s[k];
        }
    }
};

// Built on the first call. Initialisation of a function-local static runs once, even when threads
// race to make that first call.
const Utf8Table& utf8Table() {
    static const Utf8Table table;
    return table;
}

const ReverseTable& reverseTable() {
    static const ReverseTable table;
    return table;
}

}  // namespace

char32_t Cp1251::toUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t(byte) : char32_t(kHigh[byte - 0x80]);
}

std::string Cp1251::toUtf8(std::string_view bytes1251) {
    std::string out;
    // Twice the input size is only a starting guess: ASCII takes one byte and table bytes take two
    // or three, so the string may still grow.
    out.reserve(bytes1251.size() * 2);
    for (char b : bytes1251) appendUtf8(out, toUnicode(static_cast<unsigned char>(b)));
    return out;
}

std::size_t Cp1251::toUtf8(const char* in, std::size_t count, char* out) {
    const Utf8Table& t = utf8Table();
    char* p = out;
    for (std::size_t k = 0; k < count; ++k) {
        const auto b = static_cast<unsigned char>(in[k]);
        // ASCII is copied directly, without a table lookup.
        if (b < 0x80) {
            *p++ = static_cast<char>(b);
            continue;
        }
        for (unsigned j = 0; j < t.length[b]; ++j) *p++ = t.bytes[b][j];
    }
    // The number of bytes written lies between count and three times count.
    return static_cast<std::size_t>(p - out);
}

bool Cp1251::fromUtf8(std::string_view utf8, std::string& out1251) {
    // Because out is cleared first, after a false return it holds whatever bytes were converted
    // before the failing sequence.
    out1251.clear();
    out1251.reserve(utf8.size());
    const ReverseTable& rev = reverseTable();
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c;
        // Surrogates are refused by default, so the three-byte form of a lone surrogate fails here
        // and makes the whole call return false.
        const std::size_t length = Utf8::decode(utf8, pos, c);
        if (length == 0) return false;
        pos += length;
        if (c < 0x80) {
            out1251 += static_cast<char>(c);
            continue;
        }
        // Code points above U+FFFF are refused before indexing, which keeps the index inside the
        // 0x10000-entry array. A zero entry marks a character that has no 1251 byte.
        if (c > 0xFFFF || rev.byteOf[c] == 0) return false;
        out1251 += static_cast<char>(rev.byteOf[c]);
    }
    return true;
}

// Only the decoder's verdict matters here; the decoded code points are discarded.
bool Cp1251::isValidUtf8(std::string_view text) {
    char32_t c;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = Utf8::decode(text, pos, c);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// Uses one byte below 0x80, two below 0x800, three below 0x10000, otherwise four. For example,
// U+0410 gives 0xC0 | (0x410 >> 6) = 0xD0, then 0x80 | (0x410 & 0x3F) = 0x90.
void Cp1251::appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace kvirlon
