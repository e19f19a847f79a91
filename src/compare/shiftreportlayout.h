#pragma once
// The lines of a shift-aware report (docs/shift-report.md gives their
// grammar): the default report's header and difference lines with file 2's
// offset added at the end, and one line for each inserted or deleted range.
//
// Lines are byte strings in Windows-1251, or as a report file converted to
// code page 866 holds them (dos); only the ASCII cells of substituted bytes
// and the header's title differ between the two. Nothing here touches a
// file or any global state.

#include <cstddef>
#include <string>

#include "reportlayout.h"
#include "shiftevent.h"

namespace kvirlon {

class ShiftReportLayout {
public:
    // Longest line: a difference line of the default report and a 20-digit
    // offset column with its bar.
    static constexpr std::size_t kMaxLine = ReportLayout::kMaxDiffLine + 20 + 1;

    // The default header line, then "Nбайта|" over file 2's offset column.
    static std::string headerLine(const Representations& r, bool dos);

    // The line of one event, written into out (room for kMaxLine bytes);
    // returns its length. Allocates nothing.
    static std::size_t writeLine(char* out, const ShiftEvent& e, const Representations& r,
                                 bool dos);
    static std::string line(const ShiftEvent& e, const Representations& r, bool dos);
};

}  // namespace kvirlon
