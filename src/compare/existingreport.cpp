#include "existingreport.h"

#include <cerrno>

#include <vector>

#include "cp1251.h"
#include "filedescriptor.h"
#include "filestatus.h"
#include "reportlayout.h"
#include "shiftreportlayout.h"
#include "textutil.h"

namespace kvirlon {

namespace {

// Every header line of every layout and encoding the program writes.
std::vector<std::string> allHeaders() {
    std::vector<std::string> headers;
    for (unsigned set = 0; set < 16; ++set) {
        const Representations r{(set & 1) != 0, (set & 2) != 0, (set & 4) != 0, (set & 8) != 0};
        for (const std::string& h :
             {ReportLayout::headerLine(r), ShiftReportLayout::headerLine(r, false)}) {
            std::string dos = h;
            TextUtil::WinToDosStr(dos);
            headers.push_back(h);
            headers.push_back(dos);
            headers.push_back(Cp1251::toUtf8(h));
        }
        headers.push_back(ShiftReportLayout::headerLine(r, true));
    }
    return headers;
}

}  // namespace

bool ExistingReport::isHeader(std::string_view line) {
    static const std::vector<std::string> headers = allHeaders();
    for (const std::string& h : headers)
        if (line == h) return true;
    return false;
}

ExistingReport::Kind ExistingReport::examine(const std::string& path,
                                             const std::vector<std::string>& inputs) {
    // Opened without waiting: a pipe without a writer must not hold the window.
    FileDescriptor fd = FileDescriptor::openNoWait(path);
    if (!fd.valid() && errno == ENOENT) return Kind::Absent;
    const auto status = fd.valid() ? FileStatus::ofDescriptor(fd.get()) : FileStatus::ofPath(path);
    if (!status) return errno == ENOENT ? Kind::Absent : Kind::Other;
    for (const std::string& input : inputs)
        if (const auto in = FileStatus::ofPath(input); in && in->id().sameAs(status->id()))
            return Kind::Other;
    if (status->kind() == FileKind::BlockDevice) return Kind::Foreign;
    if (status->kind() != FileKind::Regular) return Kind::Other;
    // There, but not to be read: nothing tells that it is a report.
    if (!fd.valid()) return Kind::Foreign;

    // The longest header (UTF-8, shift-aware, every representation) and CR LF
    // fit with room to spare; a first line longer than this is no header.
    char buffer[256];
    const ssize_t got = fd.readFully(buffer, sizeof buffer);
    if (got <= 0) return Kind::Foreign;
    const std::string_view head(buffer, static_cast<std::size_t>(got));
    std::size_t end = head.find('\n');
    if (end == std::string_view::npos) {
        if (static_cast<std::size_t>(got) == sizeof buffer) return Kind::Foreign;
        end = head.size();
    }
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return isHeader(line) ? Kind::Report : Kind::Foreign;
}

}  // namespace kvirlon
