#pragma once
// What the comparison-run tests share: option sets, the report a run must
// write for two byte strings, and a fixture with two input files, a fake
// host and a check that every test leaves no file open.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "comparerun.h"
#include "fakehost.h"
#include "reportlayout.h"
#include "tempdir.h"
#include "textutil.h"

namespace kvirlon::test {

inline constexpr Representations kAll{true, true, true, true};
inline constexpr Representations kHexOnly{false, true, false, false};
inline constexpr Representations kAsciiOnly{true, false, false, false};

inline int openFdCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Options in force for the line of each offset.
using OptionsAt = std::function<RunOptions(std::uint64_t)>;

inline std::string fileLine(std::string line, const RunOptions& o) {
    if (o.rep.ascii && o.to866) TextUtil::WinToDosStr(line);
    return line;
}

// The report lines (without line ends) that a run must produce for a and b,
// offsets [0, upTo), with the given options for the header and each line.
inline std::vector<std::string> expectedLines(const std::string& a, const std::string& b,
                                              const RunOptions& first, const OptionsAt& at,
                                              std::uint64_t upTo, bool forPane) {
    std::vector<std::string> lines;
    const std::string header = ReportLayout::headerLine(first.rep);
    const std::string rule = ReportLayout::ruleLine(header);
    lines.push_back(forPane ? header : fileLine(header, first));
    lines.push_back(rule);
    for (std::uint64_t i = 0; i < upTo; ++i) {
        if (a[i] == b[i]) continue;
        const RunOptions o = at(i);
        if (forPane && !o.toPane) continue;
        const std::string line = ReportLayout::diffLine(i, static_cast<std::uint8_t>(a[i]),
                                                        static_cast<std::uint8_t>(b[i]), o.rep);
        lines.push_back(forPane ? line : fileLine(line, o));
    }
    lines.push_back(rule);
    return lines;
}

inline std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// Bytes 0..n-1 where every offset differs between the two files and
// Cyrillic letters show up in both.
inline std::string allBytes(std::size_t n, int salt) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 37 + salt) % 256);
    return s;
}

class CompareRunTest : public testing::Test {
protected:
    void SetUp() override { fdsBefore_ = openFdCount(); }
    void TearDown() override { EXPECT_EQ(openFdCount(), fdsBefore_) << "a file was left open"; }

    // Sets up two input files and the report path in the host.
    void files(const std::string& a, const std::string& b) {
        a_ = a;
        b_ = b;
        host.file1 = dir.write("one.bin", a);
        host.file2 = dir.write("two.bin", b);
        host.result = dir.file("report.txt");
    }
    std::string report() const { return readFile(host.result); }
    bool reportExists() const { return std::filesystem::exists(host.result); }

    TempDir dir;
    FakeHost host;
    CompareSettings literal{.pumpEveryCheckpoint = true};
    std::string a_, b_;

private:
    int fdsBefore_ = 0;
};

}  // namespace kvirlon::test
