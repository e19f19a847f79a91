// The region of a run: the same skip in both inputs and a limit; offsets in
// the report stay the inputs' absolute offsets. Each case runs on files and
// on streams, which must agree.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comparerun.h"
#include "fakehost.h"
#include "filedescriptor.h"
#include "rowname.h"
#include "runfixture.h"
#include "sparsefile.h"
#include "streamsource.h"

namespace kvirlon {
namespace {

using namespace test;

// In PipeAndFile only input 1 is read through a pipe; in TwoPipes both are. The files on disk are
// written in every case.
enum class Inputs { Files, PipeAndFile, TwoPipes };

struct RegionCase {
    std::string name;
    std::uint64_t skip;
    std::optional<std::uint64_t> limit;
    std::uint64_t from, to;  // absolute offsets compared: [from, to)
    // The input the run should report as having ended before the region did, or None.
    RunFile endedFirst;
    Inputs inputs = Inputs::Files;
    friend void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }
};

// File N 1 has 100 bytes, file N 2 60; they differ at every offset.
const std::string kOne = allBytes(100, 0);
// The shorter input: any region reaching past offset 60 ends here, so such cases expect Input2 and
// stop at 60.
const std::string kTwo = allBytes(60, 1);

std::vector<RegionCase> regionCases() {
    // SkipOnly, for example, starts at 10 and runs until input 2 ends at 60, so it compares 50
    // offsets. LimitBeyondTheShorter asks for 80 offsets but stops at 60 for the same reason.
    const std::vector<RegionCase> base = {
        {"SkipOnly", 10, std::nullopt, 10, 60, RunFile::Input2},
        {"SkipAndLimit", 10, 20, 10, 30, RunFile::None},
        {"LimitEndsWithTheShorter", 0, 60, 0, 60, RunFile::None},
        {"LimitBeyondTheShorter", 0, 80, 0, 60, RunFile::Input2},
        {"LimitZero", 5, 0, 5, 5, RunFile::None},
        {"SkipBeyondTheShorter", 70, std::nullopt, 70, 70, RunFile::Input2},
        {"SkipBeyondBoth", 200, std::nullopt, 200, 200, RunFile::None},
    };
    std::vector<RegionCase> all;
    // Each base case is repeated for every input kind, with a suffix on its name so the rows stay
    // distinct: seven cases give 21 rows.
    for (const auto& [inputs, suffix] : {std::pair{Inputs::Files, "_Files"},
                                         {Inputs::PipeAndFile, "_PipeAndFile"},
                                         {Inputs::TwoPipes, "_TwoPipes"}}) {
        for (RegionCase c : base) {
            c.name += suffix;
            c.inputs = inputs;
            all.push_back(c);
        }
    }
    return all;
}

class RegionTest : public CompareRunTest, public testing::WithParamInterface<RegionCase> {
protected:
    void SetUp() override {
        CompareRunTest::SetUp();
        // A feeder writing into a pipe whose read end is already closed would get SIGPIPE, which
        // by default ends the process; ignored, the write fails instead.
        previousSigpipe_ = ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        // The pipes go before the handler is restored, so no feeder can still be writing once
        // SIGPIPE is back to its earlier action.
        pipes_.clear();
        ::signal(SIGPIPE, previousSigpipe_);
        CompareRunTest::TearDown();
    }

    // Keeps each pipe alive for the whole test, so the descriptor handed to the run stays open
    // while it reads.
    std::vector<std::unique_ptr<FedPipe>> pipes_;

private:
    void (*previousSigpipe_)(int) = SIG_DFL;
};

TEST_P(RegionTest, ReportsTheRegionAtAbsoluteOffsets) {
    const RegionCase& c = GetParam();
    files(kOne, kTwo);
    CompareSettings settings;
    // A block of 7 bytes does not line up with the skips and limits, so regions start and end
    // inside blocks. A skip of 10, for example, lands 3 bytes into the second block.
    settings.blockSize = 7;
    settings.inputAccess = InputAccess::ReadOnly;
    // Lets LimitZero and the skip-beyond cases complete with nothing compared instead of failing.
    settings.zeroCommonLengthIsError = false;
    settings.streams = true;
    settings.skip = c.skip;
    settings.limit = c.limit;
    // In PipeAndFile, input 2 stays the file written by files().
    if (c.inputs != Inputs::Files) {
        pipes_.push_back(std::make_unique<FedPipe>(kOne));
        settings.input1Fd = pipes_.back()->fd();
    }
    if (c.inputs == Inputs::TwoPipes) {
        pipes_.push_back(std::make_unique<FedPipe>(kTwo));
        settings.input2Fd = pipes_.back()->fd();
    }

    const CompareSummary s = CompareFiles(host, settings);

    // Every offset differs, so the expected report is a header, a rule, one line per offset in
    // [from, to) and the rule again. Lines are indexed by the absolute i, not by i minus the skip.
    std::vector<std::string> lines{ReportLayout::headerLine(kAll)};
    lines.push_back(ReportLayout::ruleLine(lines[0]));
    for (std::uint64_t i = c.from; i < c.to; ++i) {
        std::string line = ReportLayout::diffLine(i, static_cast<std::uint8_t>(kOne[i]),
                                                  static_cast<std::uint8_t>(kTwo[i]), kAll);
        lines.push_back(fileLine(line, host.opts));
    }
    // The closing rule copies the rule built from the raw header, before the header itself passes
    // through fileLine.
    lines.push_back(lines[1]);
    lines[0] = fileLine(lines[0], host.opts);
    EXPECT_EQ(report(), joinCrLf(lines));
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    // Compared and differences are both to minus from, because the two inputs differ at every
    // offset.
    EXPECT_EQ(s.compared, c.to - c.from);
    EXPECT_EQ(s.differences, c.to - c.from);
    EXPECT_EQ(s.endedFirst, c.endedFirst);
}

INSTANTIATE_TEST_SUITE_P(Regions, RegionTest, testing::ValuesIn(regionCases()), test::RowName());

TEST_F(CompareRunTest, RegionOfSparseFilesAtAbsoluteOffsets) {
    // The common holes are passed over by offset: they must line up with
    // the region's skip.
    const std::uint64_t size = std::uint64_t(1) << 30;
    host.file1 = dir.file("one");
    host.file2 = dir.file("two");
    host.result = dir.file("report.txt");
    // The rest of each file is holes, which read as zero. Skip 101 passes file 1's 'a' at offset
    // 100. The limit ends the region at size - 9, so file 2's 'c' there stays outside. What
    // remains is 'x' against 'y' at the middle, and 'b' against a hole at size - 10.
    sparseFile(host.file1, size, {{100, 'a'}, {size / 2, 'x'}, {size - 10, 'b'}});
    sparseFile(host.file2, size, {{size / 2, 'y'}, {size - 9, 'c'}});
    host.opts = {kHexOnly, false, false};
    CompareSettings settings;
    settings.skip = 101;
    settings.limit = size - 101 - 9;  // ends just before the last difference

    const CompareSummary s = CompareFiles(host, settings);

    const std::string header = ReportLayout::headerLine(kHexOnly);
    const std::string rule = ReportLayout::ruleLine(header);
    EXPECT_EQ(report(),
              joinCrLf({header, rule, ReportLayout::diffLine(size / 2, 'x', 'y', kHexOnly),
                        ReportLayout::diffLine(size - 10, 'b', 0, kHexOnly), rule}));
    // size - 110 is the limit itself: both files are long enough to supply it in full, so neither
    // ends first.
    EXPECT_EQ(s.compared, size - 110);
    EXPECT_EQ(s.endedFirst, RunFile::None);
}

}  // namespace
}  // namespace kvirlon
