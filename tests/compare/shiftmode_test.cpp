// The shift-aware mode of the comparison run: the report is the aligner's
// events under the shift header, the host gets the same lines, skips and
// block sizes change nothing but offsets, and a failed check reaches the
// host as in the in-step mode instead of leaving the run by an exception.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "comparerun.h"
#include "fakehost.h"
#include "rowname.h"
#include "runfixture.h"
#include "shiftaligner.h"
#include "shiftreportlayout.h"
#include "tempdir.h"
#include "textutil.h"

namespace kvirlon {
namespace {

using namespace test;
using test::PrintTo;

// The shift bound for both sides: alignedEvents builds its aligner with it and the test sets
// settings.shifts to it, so the expected events and the run's align under the same limit.
constexpr std::size_t kBound = 256;

// The aligner's events for the whole of a and b fed at once, offsets
// moved by the skips: what the run must write, whatever its blocks.
std::vector<ShiftEvent> alignedEvents(const std::string& a, const std::string& b,
                                      std::uint64_t skip1, std::uint64_t skip2) {
    ShiftAligner aligner(kBound);
    // Each input is fed from past its skip, so a skip must not exceed its string's size, and the
    // aligner's offsets count from the skip.
    aligner.feed1(reinterpret_cast<const std::uint8_t*>(a.data()) + skip1, a.size() - skip1);
    aligner.feed2(reinterpret_cast<const std::uint8_t*>(b.data()) + skip2, b.size() - skip2);
    aligner.end1();
    aligner.end2();
    std::vector<ShiftEvent> events;
    // run() may hand events back in several batches; the loop drains them until done().
    while (!aligner.done())
        for (ShiftEvent e : aligner.run()) {
            // Moves offsets back to file positions: with skip1 = 100, an event the aligner puts at
            // 900 is at 1000 in file 1.
            e.offset1 += skip1;
            e.offset2 += skip2;
            events.push_back(e);
        }
    return events;
}

// 3000 bytes; file 2 has 8 bytes inserted at 1000, 8 deleted at 2000 and
// one byte changed at 2500.
std::string base() {
    std::string s;
    // A fixed-seed linear congruential sequence, so every call yields the same 3000 bytes; each
    // byte kept is bits 24 to 31 of the state.
    std::uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>(x >> 24);
    }
    return s;
}
std::string shifted() {
    const std::string a = base();
    std::string b =
        a.substr(0, 1000) + "\xC0\xC1\xC2\xC3inse" + a.substr(1000, 1000) + a.substr(2008);
    // XOR with a nonzero mask always changes the byte, and b[2500] sits across from a[2500].
    b[2500] = static_cast<char>(b[2500] ^ 0x41);
    return b;
}

// Braces for opts give the columns, toPane and to866 in that order, as the case names and the
// checks below read them.
struct ModeCase {
    const char* name;
    std::uint64_t skip1, skip2;
    std::size_t blockSize;
    RunOptions opts;
};

class ShiftModeTest : public CompareRunTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ShiftModeTest, ReportAndHostHoldTheAlignersEvents) {
    const ModeCase& c = GetParam();
    files(base(), shifted());
    host.opts = c.opts;
    CompareSettings settings = literal;
    settings.shifts = kBound;
    settings.skip = c.skip1;
    settings.skip2 = c.skip2;
    settings.blockSize = c.blockSize;

    const CompareSummary s = CompareFiles(host, settings);

    // The expected events come from whole files fed at once, so any effect of the block size would
    // show as a mismatch.
    const std::vector<ShiftEvent> events = alignedEvents(a_, b_, c.skip1, c.skip2);
    ASSERT_FALSE(events.empty());
    // The file differs from the pane only when the ASCII column is shown and code page 866 is
    // asked for.
    const bool dos = c.opts.rep.ascii && c.opts.to866;
    const std::string header = ShiftReportLayout::headerLine(c.opts.rep, false);
    // One rule line serves both headers, because both titles are 7 bytes in either code page.
    const std::string rule = ReportLayout::ruleLine(header);
    std::vector<std::string> pane{header, rule},
        file{ShiftReportLayout::headerLine(c.opts.rep, dos), rule};
    // Substitutions count once per event, while insertions and deletions add their lengths.
    std::uint64_t substituted = 0, inserted = 0, deleted = 0;
    for (const ShiftEvent& e : events) {
        pane.push_back(ShiftReportLayout::line(e, c.opts.rep, false));
        file.push_back(ShiftReportLayout::line(e, c.opts.rep, dos));
        substituted += e.kind == ShiftEvent::Kind::Substitution;
        inserted += e.kind == ShiftEvent::Kind::Insertion ? e.length : 0;
        deleted += e.kind == ShiftEvent::Kind::Deletion ? e.length : 0;
    }
    pane.push_back(rule);
    file.push_back(rule);

    // The report gets the file lines joined with CR LF whatever toPane says.
    EXPECT_EQ(report(), joinCrLf(file));
    EXPECT_EQ(host.pane, c.opts.toPane ? pane : std::vector<std::string>{});
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    EXPECT_EQ(s.differences, events.size());
    EXPECT_EQ(s.substituted, substituted);
    EXPECT_EQ(s.inserted, inserted);
    EXPECT_EQ(s.deleted, deleted);
    // compared counts file 1's bytes after its skip, not events.
    EXPECT_EQ(s.compared, a_.size() - c.skip1);
    std::vector<std::string> stages{"show", "anim+", "anim-", "done"};
    // The pane is cleared first only when the run writes to it.
    if (c.opts.toPane) stages.insert(stages.begin(), "clear");
    EXPECT_EQ(host.events, stages);
}

// Block sizes run from 7, giving over 400 blocks, to 1 << 16, above the 3000 bytes.
INSTANTIATE_TEST_SUITE_P(
    Shifts, ShiftModeTest,
    testing::Values(ModeCase{"WholeFilesInOneBlock", 0, 0, 1 << 16, {kAll, true, false}},
                    ModeCase{"SmallBlocksGiveTheSameEvents", 0, 0, 7, {kHexOnly, true, false}},
                    ModeCase{"SkipsMoveEachFilesOffsets", 100, 108, 512, {kAll, true, false}},
                    ModeCase{"CodePage866InTheFileOnly", 0, 0, 4096, {kAsciiOnly, true, true}},
                    ModeCase{"NothingForTheHostWithoutToPane", 3, 3, 4096, {kAll, false, true}}),
    RowName{});

// ---- failed checks: handed to the host, the run returns --------------------

struct ShiftCheckCase {
    const char* name;
    // setup breaks one path after valid files are written; failure builds the expected RunFailure,
    // taking dir to name paths in it.
    std::function<void(FakeHost&, const TempDir&)> setup;
    std::function<RunFailure(const TempDir&)> failure;
};

class ShiftCheckTest : public CompareRunTest, public testing::WithParamInterface<ShiftCheckCase> {};

TEST_P(ShiftCheckTest, ReachesTheHostAndCreatesNoReport) {
    const ShiftCheckCase& c = GetParam();
    host.file1 = dir.write("one.bin", "abc");
    host.file2 = dir.write("two.bin", "abd");
    // The report already holds text, so the test can tell it was neither created nor truncated.
    host.result = dir.write("report.txt", "keep me");
    c.setup(host, dir);
    CompareSettings settings = literal;
    settings.shifts = kBound;

    CompareSummary s;
    // A failed check must come back in the summary and through host.failures, not as an exception.
    ASSERT_NO_THROW(s = CompareFiles(host, settings));

    const RunFailure expected = c.failure(dir);
    EXPECT_EQ(host.failures, std::vector<RunFailure>{expected});
    EXPECT_EQ(s.failure, expected);
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::CheckFailed);
    EXPECT_EQ(readFile(dir.file("report.txt")), "keep me");
    // No animation stages: the host sees the failure right after show.
    EXPECT_EQ(host.events, (std::vector<std::string>{"clear", "show", "failed"}));
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, ShiftCheckTest,
    testing::Values(
        ShiftCheckCase{"File1Empty", [](FakeHost& h, const TempDir&) { h.file1.clear(); },
                       [](const TempDir&) {
                           // An empty path carries no errno and no path, only which file and why.
                           return RunFailure{RunFile::Input1, FailureCause::EmptyPath, 0, 0, {}};
                       }},
        ShiftCheckCase{"ReportEmpty", [](FakeHost& h, const TempDir&) { h.result.clear(); },
                       [](const TempDir&) {
                           return RunFailure{RunFile::Report, FailureCause::EmptyPath, 0, 0, {}};
                       }},
        ShiftCheckCase{"File2Missing",
                       [](FakeHost& h, const TempDir& d) { h.file2 = d.file("nope"); },
                       [](const TempDir& d) {
                           // A missing file carries ENOENT and the path that could not be opened.
                           return RunFailure{RunFile::Input2, FailureCause::OpenFailed, ENOENT, 0,
                                             d.file("nope")};
                       }}),
    RowName{});

}  // namespace
}  // namespace kvirlon
