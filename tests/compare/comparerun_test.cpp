/*
 * Tests CompareFiles end to end through the CompareRunTest fixture and a FakeHost. Each test sets
 * the host's paths, options and hooks (onPump, onWait, onPaneDiffs), runs one comparison, and then
 * checks what the host recorded (failures, gauge values, events, pane lines, pumps, waits,
 * notices) together with the report file. The expected report and pane come from expectedLines,
 * which is given the options that apply at each offset. The groups cover failed input checks,
 * report contents under each option set, block sizes, checkpoint cadence, pause and abort, options
 * changed during a run, I/O failures, and sparse files beyond 4 GiB.
 */
#include "comparerun.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fakehost.h"
#include "ioerror.h"
#include "reportlayout.h"
#include "runfixture.h"
#include "tempdir.h"
#include "textutil.h"

namespace kvirlon {
namespace {

using test::PrintTo;

using test::FakeHost;
using test::readFile;
using test::TempDir;
using namespace test;

// ---- failed checks ------------------------------------------------------

struct CheckCase {
    // Shown in test listings through RowName.
    const char* name;
    // Breaks one of the three valid paths that the test sets first.
    std::function<void(FakeHost&, const TempDir&)> setup;
    // Builds the expected failure from the folder, because its paths depend on it.
    std::function<RunFailure(const TempDir&)> failure;
};

class FailedCheckTest : public CompareRunTest, public testing::WithParamInterface<CheckCase> {};

// The report file is filled beforehand, so a run that opened it for writing before its checks had
// passed would show up as changed content.
TEST_P(FailedCheckTest, HandsOverItsFactsAndCreatesNoReport) {
    const CheckCase& c = GetParam();
    host.file1 = dir.write("one.bin", "abc");
    host.file2 = dir.write("two.bin", "abd");
    host.result = dir.write("report.txt", "keep me");
    c.setup(host, dir);
    const RunFailure expected = c.failure(dir);

    const CompareSummary s = CompareFiles(host, literal);

    // The failure is handed to the host exactly once, and the summary carries the same facts.
    EXPECT_EQ(host.failures, std::vector<RunFailure>{expected});
    EXPECT_EQ(s.failure, expected);
    EXPECT_EQ(readFile(dir.file("report.txt")), "keep me");
    EXPECT_EQ(host.pumps, 0);
    // A zero-length input is its own outcome: the run still moves the gauge to 100 and stops the
    // animation, while the other checks stop right after "failed" with the gauge at 0.
    if (expected.cause == FailureCause::ZeroLength) {
        EXPECT_EQ(s.outcome, CompareSummary::Outcome::ZeroLength);
        EXPECT_EQ(host.gauge, (std::vector<int>{0, 100}));
        EXPECT_EQ(host.events,
                  (std::vector<std::string>{"clear", "show", "failed", "anim-", "done"}));
    } else {
        EXPECT_EQ(s.outcome, CompareSummary::Outcome::CheckFailed);
        EXPECT_EQ(host.gauge, std::vector<int>{0});
        EXPECT_EQ(host.events, (std::vector<std::string>{"clear", "show", "failed"}));
    }
}

// The expected fact for a failed check, with the fourth field 0 and the operation left at its
// default; err stays 0 where no system call failed.
RunFailure fact(RunFile file, FailureCause cause, std::string path = {}, int err = 0) {
    return RunFailure{file, cause, err, 0, std::move(path)};
}

INSTANTIATE_TEST_SUITE_P(
    Checks, FailedCheckTest,
    testing::Values(
        CheckCase{"File1Blank", [](FakeHost& h, const TempDir&) { h.file1 = "   "; },
                  [](const TempDir&) { return fact(RunFile::Input1, FailureCause::EmptyPath); }},
        CheckCase{"File2Empty", [](FakeHost& h, const TempDir&) { h.file2 = ""; },
                  [](const TempDir&) { return fact(RunFile::Input2, FailureCause::EmptyPath); }},
        CheckCase{"ResultBlank", [](FakeHost& h, const TempDir&) { h.result = " "; },
                  [](const TempDir&) { return fact(RunFile::Report, FailureCause::EmptyPath); }},
        CheckCase{"File1MissingPathTrimmed",
                  [](FakeHost& h, const TempDir& d) { h.file1 = "  " + d.file("nope") + " "; },
                  [](const TempDir& d) {
                      // The path is expected without its surrounding blanks.
                      return fact(RunFile::Input1, FailureCause::OpenFailed, d.file("nope"),
                                  ENOENT);
                  }},
        CheckCase{"File1IsFolder", [](FakeHost& h, const TempDir& d) { h.file1 = d.file(""); },
                  [](const TempDir& d) {
                      // d.file("") ends in '/', so it names the folder itself.
                      return fact(RunFile::Input1, FailureCause::OpenFailed, d.file(""), EISDIR);
                  }},
        CheckCase{"File2InMissingFolder",
                  [](FakeHost& h, const TempDir& d) { h.file2 = d.file("no/such"); },
                  [](const TempDir& d) {
                      return fact(RunFile::Input2, FailureCause::OpenFailed, d.file("no/such"),
                                  ENOENT);
                  }},
        CheckCase{"File2UnderAFile",
                  [](FakeHost& h, const TempDir& d) { h.file2 = d.file("one.bin/x"); },
                  [](const TempDir& d) {
                      // one.bin is a regular file, so looking up a name below it gives ENOTDIR.
                      return fact(RunFile::Input2, FailureCause::OpenFailed, d.file("one.bin/x"),
                                  ENOTDIR);
                  }},
        CheckCase{"File1ZeroLength",
                  [](FakeHost& h, const TempDir& d) { h.file1 = d.write("empty", ""); },
                  [](const TempDir& d) {
                      return fact(RunFile::Input1, FailureCause::ZeroLength, d.file("empty"));
                  }},
        CheckCase{"File2ZeroLength",
                  [](FakeHost& h, const TempDir& d) { h.file2 = d.write("empty", ""); },
                  [](const TempDir& d) {
                      return fact(RunFile::Input2, FailureCause::ZeroLength, d.file("empty"));
                  }},
        CheckCase{"File2IsAFifoCountsAsZeroLength",
                  [](FakeHost& h, const TempDir& d) {
                      // The FIFO's size is 0, and the expected failure is ZeroLength with no
                      // errno.
                      const std::string fifo = d.file("fifo");
                      ::mkfifo(fifo.c_str(), 0600);
                      h.file2 = fifo;
                  },
                  [](const TempDir& d) {
                      return fact(RunFile::Input2, FailureCause::ZeroLength, d.file("fifo"));
                  }}),
    test::RowName());

// Checks stop at the first failure. Here file1 becomes "a b" (inner blank kept), the blank file2
// becomes "", and the result path is never reached, so host.taken keeps "old3" while the summary
// leaves it empty.
TEST_F(CompareRunTest, TakesTrimmedPathsUpToTheFailedCheck) {
    host.taken = {"old1", "old2", "old3"};
    host.file1 = "  a b  ";
    host.file2 = "   ";
    host.result = "r";
    const CompareSummary s = CompareFiles(host, literal);
    EXPECT_EQ(host.taken, (RunPaths{"a b", "", "old3"}));
    EXPECT_EQ(s.paths, (RunPaths{"a b", "", ""}));
}

// ---- whole runs -----------------------------------------------------------

struct OptionsCase {
    const char* name;
    // Applied to the host before the run and kept unchanged during it.
    RunOptions opts;
};

class ReportContentTest : public CompareRunTest, public testing::WithParamInterface<OptionsCase> {};

TEST_P(ReportContentTest, FileAndPaneFollowTheOptions) {
    // Control bytes, a blank, Cyrillic letters, and a longer file N 2.
    std::string a("\x00\x41\xC0\xE0\xF0\xFF\x20\x7F\x98 same", 14);
    std::string b("\x0A\x41\xDF\xEF\x20\x00\xC1\x7F\xA8 same tail", 19);
    files(a, b);
    host.opts = GetParam().opts;
    // The options never change, so every offset uses host.opts.
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };

    const CompareSummary s = CompareFiles(host, literal);

    // The file gets the lines joined with CRLF; the pane form is asked for with the last argument
    // true.
    EXPECT_EQ(report(), joinCrLf(expectedLines(a, b, host.opts, at, a.size(), false)));
    if (host.opts.toPane)
        EXPECT_EQ(host.pane, expectedLines(a, b, host.opts, at, a.size(), true));
    else
        EXPECT_TRUE(host.pane.empty());
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    // Over the 14 common bytes, offsets 0, 2, 3, 4, 5, 6 and 8 differ; offsets 1 and 7 hold the
    // same byte, and so does the shared " same" tail.
    EXPECT_EQ(s.differences, 7u);
    EXPECT_EQ(s.size1, 14u);
    EXPECT_EQ(s.size2, 19u);
    // Only the shorter length is compared: 14 of file 2's 19 bytes.
    EXPECT_EQ(s.compared, 14u);
    EXPECT_EQ(host.gauge.back(), 100);
    // One notice for a run that completes.
    EXPECT_EQ(host.notices, 1);
}

// As the PaneOff and AllIn1251 rows show, each row gives the representations, then toPane, then
// to866.
INSTANTIATE_TEST_SUITE_P(
    Options, ReportContentTest,
    testing::Values(OptionsCase{"AllConvertedTo866", {kAll, true, true}},
                    OptionsCase{"AllIn1251", {kAll, true, false}},
                    OptionsCase{"NoAsciiMeansNoConversion", {kHexOnly, true, true}},
                    OptionsCase{"AsciiOnly866", {kAsciiOnly, true, true}},
                    OptionsCase{"NoRepresentation",
                                {Representations{false, false, false, false}, true, true}},
                    OptionsCase{"PaneOff", {kAll, false, true}}),
    test::RowName());

class BlockSizeTest : public CompareRunTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(BlockSizeTest, ReportDoesNotDependOnBlockSize) {
    // Dense and sparse differences, runs of equal bytes of many lengths.
    std::string a = allBytes(20000, 0), b = a;
    // Every byte of the first 3000 differs; after that the step is i % 97 + 1, so from 3000 the
    // next flip is at 3091, leaving equal runs of 0 to 96 bytes.
    for (std::size_t i = 0; i < b.size(); i += (i < 3000 ? 1 : i % 97 + 1)) b[i] ^= 0x5A;
    // This flips the last compared offset before the suffix is added, so the final byte always
    // differs whatever the loop did to it.
    b.back() ^= 1;
    files(a, b + "longer");
    host.opts = {kAll, true, true};
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };
    CompareSettings settings;
    settings.blockSize = GetParam();

    CompareFiles(host, settings);

    EXPECT_EQ(report(), joinCrLf(expectedLines(a, b, host.opts, at, a.size(), false)));
}

// Sizes of one byte, an odd size, a page, and one larger than both inputs.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockSizeTest,
                         testing::Values(std::size_t(1), std::size_t(7), std::size_t(4096),
                                         std::size_t(1) << 20));

// The shorter file is a prefix of the longer one, so no difference lines appear. The report file's
// header goes through WinToDosStr and the pane's does not; with all representations a rule is 65
// dashes.
TEST_F(CompareRunTest, EqualFilesGiveHeaderAndTwoRules) {
    files("same bytes", "same bytes and more");
    CompareFiles(host, literal);
    const std::string header = ReportLayout::headerLine(kAll);
    std::string fileHeader = header;
    TextUtil::WinToDosStr(fileHeader);
    const std::string rule(65, '-');
    EXPECT_EQ(report(), fileHeader + "\r\n" + rule + "\r\n" + rule + "\r\n");
    EXPECT_EQ(host.pane, (std::vector<std::string>{header, rule, rule}));
    EXPECT_EQ(host.events, (std::vector<std::string>{"clear", "show", "anim+", "anim-", "done"}));
}

// The same path on both sides gives no differences: the pane holds the header and two rules.
TEST_F(CompareRunTest, FileComparedWithItselfHasNoDifferences) {
    files("abcdef", "x");
    host.file2 = host.file1;
    const CompareSummary s = CompareFiles(host, literal);
    EXPECT_EQ(s.differences, 0u);
    EXPECT_EQ(host.pane.size(), 3u);
}

// ---- cadence --------------------------------------------------------------

struct CadenceCase {
    const char* name;
    // Bytes in each input; every offset differs, as the line counts show.
    std::size_t n;
    // Expected gauge: 0 at the start, one value per pump, then 100.
    std::vector<int> gauge;
};

class CadenceTest : public CompareRunTest, public testing::WithParamInterface<CadenceCase> {};

// Pumps come after offsets 5, 11, 17 and so on, so pump k sees 6k lines below the header and the
// first rule.
TEST_P(CadenceTest, PumpsAfterEveryOffsetWithRemainderFive) {
    const CadenceCase& c = GetParam();
    files(allBytes(c.n, 0), allBytes(c.n, 1));
    std::vector<std::size_t> linesAtPump;
    host.onPump = [&](FakeHost& h, int) { linesAtPump.push_back(h.pane.size() - 2); };

    CompareFiles(host, literal);

    EXPECT_EQ(host.gauge, c.gauge);
    ASSERT_EQ(linesAtPump.size(), c.gauge.size() - 2);
    for (std::size_t k = 0; k < linesAtPump.size(); ++k)
        EXPECT_EQ(linesAtPump[k], 6 * (k + 1)) << "pump " << k;  // offsets 0..6k+5 done
}

INSTANTIATE_TEST_SUITE_P(Cadence, CadenceTest,
                         testing::Values(CadenceCase{"One", 1, {0, 100}},
                                         CadenceCase{"Five", 5, {0, 100}},
                                         CadenceCase{"Six", 6, {0, 83, 100}},
                                         CadenceCase{"Twelve", 12, {0, 41, 91, 100}},
                                         CadenceCase{"Thirteen", 13, {0, 38, 84, 100}},
                                         // 29 / 100 * 100 is 28.999... in floating point.
                                         CadenceCase{"HundredTruncatesInFloatingPoint",
                                                     100,
                                                     {0, 5, 11, 17, 23, 28, 35, 41, 47, 53, 59, 65,
                                                      71, 77, 83, 89, 95, 100}}),
                         test::RowName());

// A zero interval lets time trigger pumps, yet each one must still see a multiple of 6 lines.
TEST_F(CompareRunTest, TimedPumpsStillLandOnCheckpoints) {
    files(allBytes(3000, 0), allBytes(3000, 1));
    CompareSettings settings;
    settings.pumpInterval = std::chrono::milliseconds(0);
    settings.blockSize = 100;
    std::vector<std::size_t> linesAtPump;
    host.onPump = [&](FakeHost& h, int) { linesAtPump.push_back(h.pane.size() - 2); };

    CompareFiles(host, settings);

    ASSERT_FALSE(linesAtPump.empty());
    for (std::size_t lines : linesAtPump) EXPECT_EQ(lines % 6, 0u) << lines;
}

// With an hour's interval nothing pumps, and the gauge only shows 0 and 100.
TEST_F(CompareRunTest, NoPumpBeforeTheIntervalHasPassed) {
    files(allBytes(3000, 0), allBytes(3000, 1));
    CompareSettings settings;
    settings.pumpInterval = std::chrono::hours(1);
    CompareFiles(host, settings);
    EXPECT_EQ(host.pumps, 0);
    EXPECT_EQ(host.gauge, (std::vector<int>{0, 100}));
}

// ---- pause and abort ------------------------------------------------------

TEST_F(CompareRunTest, AbortTakesEffectAtTheCheckpointItWasClickedIn) {
    // Pump 1 follows offset 5 and pump 2 follows offset 11, so the stop set in pump 2 leaves 12
    // offsets compared.
    files(allBytes(30, 0), allBytes(30, 1));
    host.onPump = [](FakeHost& h, int pump) { h.stop = pump == 2; };
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };

    const CompareSummary s = CompareFiles(host, literal);

    EXPECT_EQ(report(), joinCrLf(expectedLines(a_, b_, host.opts, at, 12, false)));
    EXPECT_EQ(host.pane, expectedLines(a_, b_, host.opts, at, 12, true));
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Aborted);
    EXPECT_EQ(s.compared, 12u);
    // 5/30*100 gives 16 and 11/30*100 gives 36; the gauge still ends at 100 on abort.
    EXPECT_EQ(host.gauge, (std::vector<int>{0, 16, 36, 100}));
    EXPECT_EQ(host.notices, 0);
    EXPECT_EQ(host.events.back(), "anim-");
}

// Held after pump 1 (6 offsets done). The stop set during wait 1 does nothing while the run is
// held; once wait 3 resumes it, the run stops before any further offset is compared.
TEST_F(CompareRunTest, AbortWhileHeldActsRightAfterResume) {
    files(allBytes(30, 0), allBytes(30, 1));
    host.onPump = [](FakeHost& h, int pump) { h.isPaused = pump == 1; };
    host.onWait = [](FakeHost& h, int wait) {
        if (wait == 1) h.stop = true;       // abort clicked while held: nothing yet
        if (wait == 3) h.isPaused = false;  // resume
    };
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };

    const CompareSummary s = CompareFiles(host, literal);

    EXPECT_EQ(host.pumps, 1);
    EXPECT_EQ(host.waits, 3);
    EXPECT_EQ(s.compared, 6u);
    EXPECT_EQ(report(), joinCrLf(expectedLines(a_, b_, host.opts, at, 6, false)));
    EXPECT_EQ(host.notices, 0);
}

// Held in pump 2 after offset 11: all four waits see 12 lines, and wait 4 resumes the run, which
// then completes.
TEST_F(CompareRunTest, PauseHoldsWithoutComparingThenResumes) {
    files(allBytes(30, 0), allBytes(30, 1));
    std::vector<std::size_t> linesWhileHeld;
    host.onPump = [](FakeHost& h, int pump) { h.isPaused = pump == 2; };
    host.onWait = [&](FakeHost& h, int wait) {
        linesWhileHeld.push_back(h.pane.size() - 2);
        if (wait == 4) h.isPaused = false;
    };
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };

    const CompareSummary s = CompareFiles(host, literal);

    EXPECT_EQ(linesWhileHeld, (std::vector<std::size_t>{12, 12, 12, 12}));
    EXPECT_EQ(host.pumps, 5);  // after offsets 5, 11, 17, 23 and 29
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    EXPECT_EQ(report(), joinCrLf(expectedLines(a_, b_, host.opts, at, 30, false)));
    EXPECT_EQ(host.notices, 1);
}

// Flags are looked at only after an offset, so a stop set beforehand still lets offset 0 be
// compared.
TEST_F(CompareRunTest, FlagsSetBeforeTheRunActAfterOffsetZero) {
    files(allBytes(30, 0), allBytes(30, 1));
    host.stop = true;
    const CompareSummary s = CompareFiles(host, literal);
    EXPECT_EQ(s.compared, 1u);
    EXPECT_EQ(host.pane.size(), 4u);  // header, rule, offset 0, rule
}

// ---- options changed while the run goes on ---------------------------------

struct MidRunCase {
    const char* name;
    RunOptions start;
    // Changes host.opts inside the given pump; pumps count from 1.
    std::function<void(RunOptions&, int pump)> change;  // inside pump number pump
};

class MidRunOptionsTest : public CompareRunTest, public testing::WithParamInterface<MidRunCase> {};

// The input bytes lie in the high half (0xC0 and 0xC7), so conversion and representation changes
// both show in the lines.
TEST_P(MidRunOptionsTest, EachLineFollowsTheOptionsOfItsMoment) {
    const MidRunCase& c = GetParam();
    files(allBytes(30, 0xC0), allBytes(30, 0xC7));
    host.opts = c.start;
    std::vector<RunOptions> optsAfterPump{c.start};
    host.onPump = [&](FakeHost& h, int pump) {
        c.change(h.opts, pump);
        optsAfterPump.push_back(h.opts);
    };

    CompareFiles(host, literal);

    // Lines of offsets 6k..6k+5 use the options set in pump k.
    const OptionsAt at = [&](std::uint64_t i) { return optsAfterPump.at(i / 6); };
    std::vector<std::string> fileLines = expectedLines(a_, b_, c.start, at, 30, false);
    EXPECT_EQ(report(), joinCrLf(fileLines));
    std::vector<std::string> paneLines = expectedLines(a_, b_, c.start, at, 30, true);
    // When the pane is off at the end it misses the closing rule; the file still gets it.
    if (!host.opts.toPane) paneLines.pop_back();  // closing rule not shown
    EXPECT_EQ(host.pane, paneLines);
}

// to866 (CheckBox6) goes off in pump 1 and on again from pump 2; the header comes from c.start, so
// later changes leave it as it was. The last row turns the pane off from pump 3 to the end.
INSTANTIATE_TEST_SUITE_P(
    MidRun, MidRunOptionsTest,
    testing::Values(MidRunCase{"RepresentationsChange",
                               {kAll, true, true},
                               [](RunOptions& o, int pump) {
                                   if (pump == 1) o.rep = kHexOnly;
                                   if (pump == 3) o.rep = kAsciiOnly;
                               }},
                    MidRunCase{"CheckBox6UntickedKeepsHeaderConverted",
                               {kAsciiOnly, true, true},
                               [](RunOptions& o, int pump) { o.to866 = pump >= 2; }},
                    MidRunCase{"CheckBox5OffThenOnAgain",
                               {kAll, true, true},
                               [](RunOptions& o, int pump) { o.toPane = pump != 1 && pump != 2; }},
                    MidRunCase{"CheckBox5OffToTheEnd",
                               {kAll, true, false},
                               [](RunOptions& o, int pump) { o.toPane = pump < 3; }}),
    test::RowName());

// ---- I/O errors -------------------------------------------------------------

struct IoCase {
    const char* name;
    std::function<std::string(const TempDir&, const FakeHost&)> reportPath;
    FailureCause cause;
    RunOperation operation;
    int err;
};

class IoErrorTest : public CompareRunTest, public testing::WithParamInterface<IoCase> {};

// A report failure throws IoError carrying the report's facts. Neither input may be touched, the
// animation must be stopped, and no notice is given.
TEST_P(IoErrorTest, EndsTheRunTidilyAndLeavesInputsIntact) {
    const IoCase& c = GetParam();
    files("first input", "second input");
    host.result = c.reportPath(dir, host);

    try {
        CompareFiles(host, literal);
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        // The expected path is trimmed, as the file2 row with leading blanks needs.
        std::string trimmed = host.result;
        TextUtil::CutSpaces(trimmed);
        EXPECT_EQ(e.failure(),
                  (RunFailure{RunFile::Report, c.cause, c.err, 0, trimmed, c.operation}));
    }
    EXPECT_EQ(readFile(dir.file("one.bin")), "first input");
    EXPECT_EQ(readFile(dir.file("two.bin")), "second input");
    EXPECT_EQ(host.events.back(), "anim-");
    EXPECT_EQ(host.notices, 0);
}

// /dev/full opens but fails every write with ENOSPC. Hard and symbolic links to an input have
// their own path text, yet still count as ReportIsInput, with no operation and no errno.
INSTANTIATE_TEST_SUITE_P(
    Io, IoErrorTest,
    testing::Values(
        IoCase{"ReportInMissingFolder",
               [](const TempDir& d, const FakeHost&) { return d.file("missing/report.txt"); },
               FailureCause::Io, RunOperation::Create, ENOENT},
        IoCase{"ReportIsFolder", [](const TempDir& d, const FakeHost&) { return d.file(""); },
               FailureCause::Io, RunOperation::Create, EISDIR},
        IoCase{"DiskFull", [](const TempDir&, const FakeHost&) { return std::string("/dev/full"); },
               FailureCause::Io, RunOperation::Write, ENOSPC},
        IoCase{"ReportIsFile1", [](const TempDir&, const FakeHost& h) { return h.file1; },
               FailureCause::ReportIsInput, RunOperation::None, 0},
        IoCase{"ReportIsFile2WithBlanks",
               [](const TempDir&, const FakeHost& h) { return "  " + h.file2; },
               FailureCause::ReportIsInput, RunOperation::None, 0},
        IoCase{"ReportIsHardLinkToFile1",
               [](const TempDir& d, const FakeHost& h) {
                   const std::string link = d.file("hard");
                   std::filesystem::create_hard_link(h.file1, link);
                   return link;
               },
               FailureCause::ReportIsInput, RunOperation::None, 0},
        IoCase{"ReportIsSymlinkToFile2",
               [](const TempDir& d, const FakeHost& h) {
                   const std::string link = d.file("soft");
                   std::filesystem::create_symlink(h.file2, link);
                   return link;
               },
               FailureCause::ReportIsInput, RunOperation::None, 0}),
    test::RowName());

class ShortenedInputTest : public CompareRunTest, public testing::WithParamInterface<int> {};

// After offset 11 the victim is cut to 20 bytes. Lines up to offset 19 still appear, then the read
// fails with ShortInput, the new size 20 and no errno; offset 23 is never reached, so there are
// only three pumps.
TEST_P(ShortenedInputTest, LinesUpToTheNewEndThenReadBeyondEnd) {
    files(allBytes(60, 0), allBytes(60, 1));
    const std::string victim = GetParam() == 1 ? host.file1 : host.file2;
    host.onPump = [&](FakeHost&, int pump) {
        if (pump == 2) {
            // A failed ASSERT here only returns from the hook, not from the test.
            ASSERT_EQ(::truncate(victim.c_str(), 20), 0);
        }
    };
    CompareSettings settings = literal;
    settings.blockSize = 6;
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };

    try {
        CompareFiles(host, settings);
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        EXPECT_EQ(e.failure(),
                  (RunFailure{GetParam() == 1 ? RunFile::Input1 : RunFile::Input2,
                              FailureCause::ShortInput, 0, 20, victim, RunOperation::Read}));
    }
    std::vector<std::string> lines = expectedLines(a_, b_, host.opts, at, 20, false);
    lines.pop_back();  // no closing rule
    EXPECT_EQ(report(), joinCrLf(lines));
    EXPECT_EQ(host.pumps, 3);  // after offsets 5, 11 and 17
    EXPECT_EQ(host.events.back(), "anim-");
}

// Rows are named File1 and File2.
INSTANTIATE_TEST_SUITE_P(Io, ShortenedInputTest, testing::Values(1, 2),
                         [](const auto& info) { return "File" + std::to_string(info.param); });

// Difference lines reach the pane in batches; a run that fails between two
// of them still hands over every line it found.
TEST_F(CompareRunTest, PaneGetsEveryLineFoundBeforeAFailure) {
    // With 4096-byte blocks and no pumps, the first batch of lines to reach the pane triggers the
    // cut of file 2 to 4096 bytes, so reading the second block fails.
    files(allBytes(8192, 0), allBytes(8192, 1));
    bool shortened = false;
    host.onPaneDiffs = [&](FakeHost&) {
        if (!shortened) {
            ASSERT_EQ(::truncate(host.file2.c_str(), 4096), 0);
        }
        shortened = true;
    };
    CompareSettings settings = literal;
    settings.pumpInterval = std::chrono::hours(1);
    settings.blockSize = 4096;

    EXPECT_THROW(CompareFiles(host, settings), IoError);

    ASSERT_TRUE(shortened);
    std::vector<std::string> lines = expectedLines(
        a_, b_, host.opts, [&](std::uint64_t) { return host.opts; }, 4096, true);
    lines.pop_back();  // no closing rule
    // The size is checked first so that a missing batch shows up as a short pane.
    ASSERT_EQ(host.pane.size(), lines.size());
    EXPECT_EQ(host.pane, lines);
}

// ---- files beyond 4 GiB -----------------------------------------------------

TEST_F(CompareRunTest, SparseFilesBeyondFourGiBAreComparedWhole) {
    // 5 GiB plus 3 bytes; the pokes sit on both sides of 2^31 and 2^32, where 32-bit offsets would
    // wrap.
    const std::uint64_t size = (std::uint64_t(5) << 30) + 3;
    host.file1 = dir.file("big1");
    host.file2 = dir.file("big2");
    host.result = dir.file("report.txt");
    struct Poke {
        std::uint64_t offset;
        char b1, b2;
    };
    const std::vector<Poke> pokes = {
        {0, 'a', 'b'},
        {(std::uint64_t(1) << 31) - 1, 'c', 'c'},  // same byte: no line
        {std::uint64_t(1) << 31, '\x01', '\0'},    // data in file 1, hole in file 2
        {(std::uint64_t(1) << 32) - 1, 'x', 'y'},
        {std::uint64_t(1) << 32, '\0', '\xFF'},
        {(std::uint64_t(1) << 32) + 123456789, '\xC0', '\xE0'},
        {size - 1, 'z', 'Z'},
    };
    for (const auto& [path, second] : {std::pair{host.file1, false}, {host.file2, true}}) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        for (const Poke& p : pokes) {
            const char byte = second ? p.b2 : p.b1;
            // NUL bytes are not written, so they stay holes, like everything that ftruncate
            // extended.
            if (byte != '\0') {
                ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(p.offset)), 1);
            }
        }
        ::close(fd);
    }
    // Hex only, no pane and no conversion: a rule is then 23 dashes.
    host.opts = {kHexOnly, false, false};

    const CompareSummary s = CompareFiles(host);

    std::vector<std::string> lines{ReportLayout::headerLine(kHexOnly), std::string(23, '-')};
    for (const Poke& p : pokes)
        if (p.b1 != p.b2)
            lines.push_back(ReportLayout::diffLine(p.offset, static_cast<std::uint8_t>(p.b1),
                                                   static_cast<std::uint8_t>(p.b2), kHexOnly));
    lines.push_back(std::string(23, '-'));
    EXPECT_EQ(report(), joinCrLf(lines));
    EXPECT_EQ(s.compared, size);
    // Seven pokes, one of them with equal bytes, give 6 differences.
    EXPECT_EQ(s.differences, 6u);
    // lines[7] is the last poke: offset 5*2^30 + 2 = 5368709122, with 'z' as 7A and 'Z' as 5A.
    EXPECT_EQ(lines[7], "5368709122|   7A    |   5A ");
}

}  // namespace
}  // namespace kvirlon
