/*
 * Builds and measures the viewer's rows. layout() turns two short reads into cells marked present
 * and differing. The column functions all place the parts of a row from one sideStart, and hit()
 * inverts them for a mouse column. text() and alignedText() write the same layout as UTF-8 through
 * appendOffset and appendSide. shownChar picks each byte's character, and parseOffset reads an
 * offset the user types.
 */
#include "hexrow.h"

#include <algorithm>
#include <charconv>

#include "cp1251.h"

namespace kvirlon {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kGapAfterOffset = 2;
constexpr int kGapBeforeChars = 1;
constexpr std::string_view kSideGap = " | ";

int sideWidth() {
    return HexRow::kHexWidth + kGapBeforeChars + static_cast<int>(HexRow::kBytes);
}

// A side's hex starts after the offset and its gap, plus, for each earlier side, its hex,
// characters and " | ", and with twoOffsets file 2's own offset column. With 8 digits, side 1
// starts at 10 + 68 = 78, or 88 with twoOffsets.
int sideStart(int digits, int side, bool twoOffsets) {
    const int offset2 = twoOffsets ? digits + kGapAfterOffset : 0;
    return digits + kGapAfterOffset +
           side * (sideWidth() + static_cast<int>(kSideGap.size()) + offset2);
}

// A side with no offset gets blanks of the same width, so the columns after it still line up.
void appendOffset(std::string& out, std::optional<std::uint64_t> offset, int digits) {
    if (offset)
        out += HexRow::offsetText(*offset, digits);
    else
        out.append(static_cast<std::size_t>(digits), ' ');
    out.append(kGapAfterOffset, ' ');
}

// A DOS-866 Russian letter's Windows-1251 byte; 0 for any other byte.
unsigned char dosLetterTo1251(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0xAF) return static_cast<unsigned char>(byte + 0x40);
    if (byte >= 0xE0 && byte <= 0xEF) return static_cast<unsigned char>(byte + 0x10);
    return 0;
}

void appendSide(std::string& out, const HexRow::Cells& cells, bool dos866) {
    for (const HexRow::Cell& c : cells) {
        if (c.present) {
            out += kHexDigits[c.byte >> 4];
            out += kHexDigits[c.byte & 0xF];
        } else {
            out += "--";
        }
        out += c.differs ? '*' : ' ';
    }
    out.append(kGapBeforeChars, ' ');
    for (const HexRow::Cell& c : cells)
        Cp1251::appendUtf8(out, c.present ? HexRow::shownChar(c.byte, dos866) : U' ');
}

}  // namespace

void HexRow::layout(const unsigned char* one, std::size_t n1, const unsigned char* two,
                    std::size_t n2, Cells& out1, Cells& out2) {
    for (unsigned i = 0; i < kBytes; ++i) {
        Cell& a = out1[i];
        Cell& b = out2[i];
        a = {i < n1 ? one[i] : static_cast<unsigned char>(0), i < n1, false};
        b = {i < n2 ? two[i] : static_cast<unsigned char>(0), i < n2, false};
        // Two absent cells do not differ, but a byte against an absent one does, so the tail of
        // the longer file is marked.
        const bool differs = a.present != b.present || (a.present && a.byte != b.byte);
        a.differs = b.differs = differs;
    }
}

std::uint64_t HexRow::rowCount(std::uint64_t length) {
    // Rounds up and keeps one row for an empty file: 33 bytes give 3 rows, 0 bytes give 1.
    return std::max<std::uint64_t>(1, length / kBytes + (length % kBytes != 0 ? 1 : 0));
}

int HexRow::offsetDigits(std::uint64_t length) {
    int digits = 8;
    // Digits come from the last offset, not the length. 0x100000000 bytes end at 0xFFFFFFFF and
    // keep 8 digits; one byte more needs 9.
    const std::uint64_t last = length > 0 ? length - 1 : 0;
    while (digits < 16 && (last >> (4 * digits)) != 0) ++digits;
    return digits;
}

std::string HexRow::offsetText(std::uint64_t offset, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    // Fills from the right and stops once offset reaches zero, so the leading '0's of the initial
    // string remain.
    for (int i = digits - 1; i >= 0 && offset != 0; --i, offset >>= 4)
        out[static_cast<std::size_t>(i)] = kHexDigits[offset & 0xF];
    return out;
}

char32_t HexRow::shownChar(unsigned char byte, bool dos866) {
    if (byte < 0x20 || byte == 0x7F) return kHidden;
    if (byte < 0x80) return byte;
    if (dos866) {
        const unsigned char letter = dosLetterTo1251(byte);
        return letter != 0 ? Cp1251::toUnicode(letter) : kHidden;
    }
    const char32_t c = Cp1251::toUnicode(byte);
    return c == Cp1251::kUndefined ? kHidden : c;
}

int HexRow::hexColumn(int digits, int side, unsigned index, bool twoOffsets) {
    return sideStart(digits, side, twoOffsets) + 3 * static_cast<int>(index);
}

int HexRow::charColumn(int digits, int side, unsigned index, bool twoOffsets) {
    return sideStart(digits, side, twoOffsets) + kHexWidth + kGapBeforeChars +
           static_cast<int>(index);
}

int HexRow::offsetColumn(int digits, int side) {
    // With twoOffsets, file 2's offset sits just before its hex: for 8 digits that is 88 - 10 =
    // 78.
    return side == 0 ? 0 : sideStart(digits, 1, true) - digits - kGapAfterOffset;
}

int HexRow::width(int digits, bool twoOffsets) {
    return sideStart(digits, 1, twoOffsets) + sideWidth();
}

std::optional<HexRow::Hit> HexRow::hit(int digits, int column, bool twoOffsets) {
    for (int side = 0; side < 2; ++side) {
        const int hex = column - hexColumn(digits, side, 0, twoOffsets);
        // Every 3 columns of hex belong to one byte, its separator included. With 8 digits, column
        // 83 is 5 past side 1's hex start of 78, so it hits byte 1.
        if (hex >= 0 && hex < kHexWidth) return Hit{side, static_cast<unsigned>(hex / 3)};
        const int chr = column - charColumn(digits, side, 0, twoOffsets);
        if (chr >= 0 && chr < static_cast<int>(kBytes))
            return Hit{side, static_cast<unsigned>(chr)};
    }
    return std::nullopt;
}

std::string HexRow::text(std::uint64_t offset, int digits, const Cells& one, const Cells& two,
                         bool dos866) {
    std::string out;
    appendOffset(out, offset, digits);
    appendSide(out, one, dos866);
    out += kSideGap;
    appendSide(out, two, dos866);
    return out;
}

std::string HexRow::alignedText(std::optional<std::uint64_t> offset1,
                                std::optional<std::uint64_t> offset2, int digits, const Cells& one,
                                const Cells& two, bool dos866) {
    std::string out;
    appendOffset(out, offset1, digits);
    appendSide(out, one, dos866);
    out += kSideGap;
    appendOffset(out, offset2, digits);
    appendSide(out, two, dos866);
    return out;
}

bool HexRow::parseOffset(std::string_view text, std::uint64_t& out) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    int base = 10;
    // Requiring size > 2 leaves a bare "0x" in base 10, where from_chars stops after the '0' and
    // the text is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // Signs are refused here, including after "0x".
    if (text.empty() || text.front() == '-' || text.front() == '+') return false;
    std::uint64_t value = 0;
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // A value past 2^64 - 1 sets err, and trailing non-digits leave end short, so both cases
    // return false.
    if (err != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace kvirlon
