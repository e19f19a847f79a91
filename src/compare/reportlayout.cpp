/*
 * Formats the report's header, rule and difference lines. A difference line is the offset, a bar,
 * the chosen cells of the first byte, a separator, and the same cells of the second byte. The
 * cells of all 256 byte values are rendered once into a static table, with the ASCII cell in both
 * its code page 1251 and 866 forms, so that a line is built only by fixed-size copies.
 * diffLineLength() computes the same length as the writer without writing anything.
 */
#include "reportlayout.h"

#include <bit>
#include <cstring>

#include "textutil.h"

namespace kvirlon {

namespace {

// Each width includes the trailing blank: a 5-wide cell plus one, or 8 bits plus one for BIN.
constexpr std::size_t kAsciiW = 6, kHexW = 6, kDecW = 6, kBinW = 9;

// The four cells of one byte, each with its trailing blank, in report order:
// ASCII, HEX, DEC, BIN. The second set has the ASCII cell as it reads after
// conversion to code page 866 (the other cells hold no letters to convert).
constexpr std::size_t kHexAt = kAsciiW, kDecAt = kHexAt + kHexW, kBinAt = kDecAt + kDecW;
// With every representation a byte takes 6 + 6 + 6 + 9 = 27 bytes.
constexpr std::size_t kAllW = kBinAt + kBinW;

struct ByteCells {
    char cells[kAllW];
    char cells866[kAllW];
};

struct CellTable {
    ByteCells cell[256];
    // Holds "00" to "99" back to back; the pair for v starts at 2 * v.
    char twoDigits[200];
};

// One cell: content right-aligned in `width` with PadWithChar, then a blank.
void putCell(char* at, std::string content, std::int32_t width) {
    TextUtil::PadWithChar(content, ' ', width, false);
    content += ' ';
    std::memcpy(at, content.data(), content.size());
}

std::string asciiContent(unsigned char shown, bool control) {
    return control ? std::string("<?>") : std::string(1, static_cast<char>(shown));
}

// Every cell of every byte, built once by the layout's rules; a line is
// then put together by copying.
CellTable makeCellTable() {
    CellTable t{};
    constexpr char hexDigit[] = "0123456789ABCDEF";
    for (unsigned b = 0; b < 256; ++b) {
        const auto ub = static_cast<unsigned char>(b);
        char* c = t.cell[b].cells;
        // Bytes below 0x20 show as <?>. Byte 65 gives "    A ", "   41 ", "   65 " and "01000001
        // ".
        putCell(c, asciiContent(ub, b < 0x20), 5);
        putCell(c + kHexAt, {hexDigit[b >> 4], hexDigit[b & 15]}, 5);
        putCell(c + kDecAt, std::to_string(b), 5);
        putCell(c + kBinAt, ReportLayout::ByteToBinStr(ub), 8);
        char* d = t.cell[b].cells866;
        // The 866 row copies the whole row and overwrites only its first cell. The control test
        // uses the unconverted byte, so the same bytes show <?> in both rows.
        std::memcpy(d, c, kAllW);
        putCell(d, asciiContent(TextUtil::WinToDos(ub), b < 0x20), 5);
    }
    for (std::size_t v = 0; v < 100; ++v) {
        t.twoDigits[2 * v] = static_cast<char>('0' + v / 10);
        t.twoDigits[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
    return t;
}

const CellTable& cellTable() {
    static const CellTable table = makeCellTable();
    return table;
}

constexpr std::size_t kOffsetWidth = 6;

constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

// Number of decimal digits of v (1 for 0).
inline std::size_t decimalDigits(std::uint64_t v) {
    // bit_width * 1233 >> 12 scales by about log10(2), giving the digit count or one too many, and
    // kPow10 corrects it. For v = 1000, t = 12330 >> 12 = 3, and 1000 is not below kPow10[3], so
    // the result is 4. For 999, t = 3 and 999 < 1000, so the result is 3. Setting the low bit
    // makes 0 count as 1 digit; at most t is 19, the table's last index.
    const std::uint64_t u = v | 1;
    const auto t = static_cast<std::size_t>((std::bit_width(u) * 1233) >> 12);
    return t + 1 - (u < kPow10[t] ? 1 : 0);
}

// The offset column without its bar: decimal digits, blanks in front up to
// 6. Only fixed-size copies, so that nothing here becomes a library call;
// out must have room for 8 bytes even when the column is shorter.
inline char* writeOffset(char* p, std::uint64_t v, const CellTable& table) {
    const std::size_t digits = decimalDigits(v);
    const std::size_t width = digits < kOffsetWidth ? kOffsetWidth : digits;
    // Eight blanks cover the leading padding of a 6-wide column, which is why out needs 8 bytes.
    // Digits then fill right to left from p + width: 1234 writes "34", then "12", giving "  1234".
    std::memcpy(p, "        ", 8);
    char* q = p + width;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, table.twoDigits + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10) {
        q -= 2;
        std::memcpy(q, table.twoDigits + 2 * v, 2);
    } else {
        *--q = static_cast<char>('0' + v);
    }
    return p + width;
}

template <bool Dos>
inline char* writeCells(char* p, std::uint8_t b, const Representations& r, const CellTable& table) {
    const char* c = Dos ? table.cell[b].cells866 : table.cell[b].cells;
    if (r.ascii && r.hex && r.dec && r.bin) {  // the usual case: one copy
        std::memcpy(p, c, kAllW);
        return p + kAllW;
    }
    if (r.ascii) {
        std::memcpy(p, c, kAsciiW);
        p += kAsciiW;
    }
    if (r.hex) {
        std::memcpy(p, c + kHexAt, kHexW);
        p += kHexW;
    }
    if (r.dec) {
        std::memcpy(p, c + kDecAt, kDecW);
        p += kDecW;
    }
    if (r.bin) {
        std::memcpy(p, c + kBinAt, kBinW);
        p += kBinW;
    }
    return p;
}

template <bool Dos>
inline std::size_t writeLine(char* out, std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                             const Representations& r) {
    const CellTable& table = cellTable();
    char* p = writeOffset(out, offset, table);
    *p++ = '|';
    p = writeCells<Dos>(p, b1, r, table);
    // These 4 bytes match the header's " : |" in width, so the second byte's cells sit under its
    // own headings.
    std::memcpy(p, "   |", 4);
    p = writeCells<Dos>(p + 4, b2, r, table);
    return static_cast<std::size_t>(p - out);
}

std::size_t cellsWidth(const Representations& r) {
    return (r.ascii ? kAsciiW : 0) + (r.hex ? kHexW : 0) + (r.dec ? kDecW : 0) +
           (r.bin ? kBinW : 0);
}

}  // namespace

std::string ReportLayout::headerLine(const Representations& r) {
    // Each piece is as wide as the column below it. Six letters and a bar match the 6-wide offset
    // and its bar, the ASCII, HEX and DEC pieces match their 6-byte cells, and BIN matches its
    // 9-byte cell.
    std::string h = "N\xE1\xE0\xE9\xF2\xE0|";  // "Nбайта|" in code page 1251
    if (r.ascii) h += "ASCII|";
    if (r.hex) h += " HEX |";
    if (r.dec) h += " DEC |";
    if (r.bin) h += "   BIN  |";
    h += " : |";
    if (r.ascii) h += "ASCII|";
    if (r.hex) h += " HEX |";
    if (r.dec) h += " DEC |";
    if (r.bin) h += "  BIN   |";
    return h;
}

std::string ReportLayout::ruleLine(const std::string& header) {
    std::string rule;
    const std::size_t len = header.size();
    // A longer header gives a rule cut at TextUtil::kMaxLength, so the length fits the int32
    // argument.
    TextUtil::RepeatChar(rule, '-',
                         len > static_cast<std::size_t>(TextUtil::kMaxLength)
                             ? TextUtil::kMaxLength
                             : static_cast<std::int32_t>(len));
    return rule;
}

std::string ReportLayout::diffLine(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                                   const Representations& r) {
    char buf[kMaxDiffLine];
    return std::string(buf, writeDiffLine(buf, offset, b1, b2, r));
}

std::size_t ReportLayout::writeDiffLine(char* out, std::uint64_t offset, std::uint8_t b1,
                                        std::uint8_t b2, const Representations& r) {
    return writeLine<false>(out, offset, b1, b2, r);
}

std::size_t ReportLayout::writeDiffLine866(char* out, std::uint64_t offset, std::uint8_t b1,
                                           std::uint8_t b2, const Representations& r) {
    return writeLine<true>(out, offset, b1, b2, r);
}

std::size_t ReportLayout::diffLineLength(std::uint64_t offset, const Representations& r) {
    const std::size_t digits = decimalDigits(offset);
    // Follows writeLine's parts in the same order. For offset 42 with all four representations: 6
    // + 1 + 2 * 27 + 4 = 65.
    return (digits < kOffsetWidth ? kOffsetWidth : digits) + 1 + 2 * cellsWidth(r) + 4;
}

std::string ReportLayout::ByteToBinStr(std::uint8_t b) {
    // Bit k sits at index k, least significant first, so reading from 7 down prints the high bit
    // first: 5 becomes "00000101".
    const auto flags = WordToBits(b);
    std::string s;
    s.reserve(8);
    for (int k = 7; k >= 0; --k) s += flags[static_cast<std::size_t>(k)] ? '1' : '0';
    return s;
}

std::array<std::uint8_t, 16> ReportLayout::WordToBits(std::uint16_t value) {
    std::array<std::uint8_t, 16> flags{};
    for (std::size_t k = 0; k < flags.size(); ++k)
        flags[k] = static_cast<std::uint8_t>((value >> k) & 1u);
    return flags;
}

}  // namespace kvirlon
