#include "shiftreportlayout.h"

#include <charconv>
#include <cstring>

#include "textutil.h"

namespace kvirlon {

namespace {

constexpr std::size_t kOffsetWidth = 6;

// An offset column and its bar: the digits right-aligned in 6 characters,
// or all of them when there are more.
char* writeOffsetColumn(char* p, std::uint64_t v) {
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const auto n = static_cast<std::size_t>(end - digits);
    if (n < kOffsetWidth) {
        std::memset(p, ' ', kOffsetWidth - n);
        p += kOffsetWidth - n;
    }
    std::memcpy(p, digits, n);
    p += n;
    *p++ = '|';
    return p;
}

}  // namespace

std::string ShiftReportLayout::headerLine(const Representations& r, bool dos) {
    std::string h = ReportLayout::headerLine(r) + "N\xE1\xE0\xE9\xF2\xE0|";  // "Nбайта|"
    if (dos) TextUtil::WinToDosStr(h);
    return h;
}

std::size_t ShiftReportLayout::writeLine(char* out, const ShiftEvent& e, const Representations& r,
                                         bool dos) {
    char* p = out;
    if (e.kind == ShiftEvent::Kind::Substitution) {
        p += dos ? ReportLayout::writeDiffLine866(out, e.offset1, e.byte1, e.byte2, r)
                 : ReportLayout::writeDiffLine(out, e.offset1, e.byte1, e.byte2, r);
    } else {
        // File 1's offset column, the sign and length, then blanks up to
        // where file 2's offset column stands in a substitution line at the
        // same offset of file 1 (at least one).
        p = writeOffsetColumn(p, e.offset1);
        *p++ = e.kind == ShiftEvent::Kind::Insertion ? '+' : '-';
        p = std::to_chars(p, p + 20, e.length).ptr;
        const std::size_t at = ReportLayout::diffLineLength(e.offset1, r);
        const auto used = static_cast<std::size_t>(p - out);
        const std::size_t blanks = used < at ? at - used : 1;
        std::memset(p, ' ', blanks);
        p += blanks;
    }
    p = writeOffsetColumn(p, e.offset2);
    return static_cast<std::size_t>(p - out);
}

std::string ShiftReportLayout::line(const ShiftEvent& e, const Representations& r, bool dos) {
    char buf[kMaxLine];
    return std::string(buf, writeLine(buf, e, r, dos));
}

}  // namespace kvirlon
