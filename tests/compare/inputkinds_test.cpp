// Inputs that are not plain files (pipes, FIFOs, character devices, files
// under /proc, descriptors given by the caller) and how inputs are opened
// (read-write or read-only, as an ordinary user).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "comparerun.h"
#include "fakehost.h"
#include "ioerror.h"
#include "ordinaryuser.h"
#include "rowname.h"
#include "runfixture.h"
#include "streamsource.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using namespace test;
using test::PrintTo;

// Reads the file in binary mode. If it cannot be opened, the stream is failed and the iterator
// starts at its end, so the result is empty.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The settings of a command-line run: read-only, literal paths, streams, no
// zero-length error; the literal cadence and small blocks, so that block
// edges and checkpoints fall everywhere.
CompareSettings streamSettings() {
    CompareSettings s;
    // Every checkpoint calls the host, so onPump and the streamed progress are seen at each one.
    s.pumpEveryCheckpoint = true;
    // Seven-byte blocks put block edges at offsets that are not multiples of the checkpoint
    // spacing the tests expect.
    s.blockSize = 7;
    s.inputAccess = InputAccess::ReadOnly;
    s.trimPaths = false;
    s.zeroCommonLengthIsError = false;
    s.streams = true;
    return s;
}

class InputKindTest : public CompareRunTest {
protected:
    void SetUp() override {
        CompareRunTest::SetUp();
        // With SIGPIPE ignored, a write to a pipe whose reading end is already closed fails with
        // EPIPE instead of ending the test process; a feeder hits this when the run stops reading
        // before it is done.
        previousSigpipe_ = ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        ::signal(SIGPIPE, previousSigpipe_);
        CompareRunTest::TearDown();
    }

private:
    // The handler that was in place before SetUp, kept so that later tests are unaffected.
    void (*previousSigpipe_)(int) = SIG_DFL;
};

// ---- streams ------------------------------------------------------------------

// One input of a row: where its bytes come from.
enum class Kind { File, Pipe, Fifo, Device };

struct Side {
    Kind kind;
    std::string bytes;   // File, Pipe, Fifo: the content
    std::string device;  // Device: its path
};

Side file(std::string b) {
    return {Kind::File, std::move(b), {}};
}
Side pipeOf(std::string b) {
    return {Kind::Pipe, std::move(b), {}};
}
Side fifoOf(std::string b) {
    return {Kind::Fifo, std::move(b), {}};
}
Side device(std::string path) {
    return {Kind::Device, {}, std::move(path)};
}

struct StreamCase {
    const char* name;
    Side one, two;
    std::uint64_t compared;
    RunFile endedFirst;
    std::optional<std::uint64_t> size1, size2;  // known sizes; nullopt: unknown
};

// Bytes where every offset differs between salts, with zeros in between.
std::string bytes(std::size_t n, int salt) {
    // Every fifth offset, starting at 0, is set to zero in each salt, so those offsets match while
    // the rest differ; for n = 300 that is offsets 0, 5, ..., 295.
    std::string s = allBytes(n, salt);
    for (std::size_t i = 0; i < n; i += 5) s[i] = '\0';
    return s;
}

std::string devZeroFileBytes() {
    // 5000 zeros with a nonzero byte at offsets 3, 404, 805 and so on. Each value i % 251 + 1 lies
    // in 1..251, so against /dev/zero these 13 offsets (k = 0..12 in 3 + 401k) are the only
    // differences.
    std::string s(5000, '\0');
    for (std::size_t i = 3; i < s.size(); i += 401) s[i] = static_cast<char>(i % 251 + 1);
    return s;
}

// The bytes an input will give, as far as the test needs them.
std::string contentOf(const Side& side, std::size_t atLeast) {
    // Files, pipes and FIFOs give exactly the bytes they were fed.
    if (side.kind != Kind::Device) return side.bytes;
    // /dev/zero has no end, so only as many zeros as the comparison reaches are produced.
    if (side.device == "/dev/zero") return std::string(atLeast, '\0');
    if (side.device == "/dev/null") return {};
    // Other device paths, such as files under /proc, are read again here; this relies on their
    // content being the same as during the run.
    return readWhole(side.device);
}

class StreamTest : public InputKindTest, public testing::WithParamInterface<StreamCase> {
protected:
    // Makes the input of one side and points the host (or the settings) at it.
    void prepare(const Side& side, std::string& path, int& fd, const std::string& name) {
        // Each kind yields a path for the host. A pipe also sets the side's descriptor field, and
        // its path "-" makes the run read that descriptor.
        switch (side.kind) {
            case Kind::File:
                path = dir.write(name, side.bytes);
                break;
            case Kind::Pipe:
                // Kept in pipes_ so that the feeder lives until TearDown and the run's reads find
                // it still writing.
                pipes_.push_back(std::make_unique<FedPipe>(side.bytes));
                fd = pipes_.back()->fd();
                path = "-";
                break;
            case Kind::Fifo:
                fifos_.push_back(std::make_unique<FedFifo>(dir.file(name), side.bytes));
                // The FIFO is made in the temporary directory and named by its path, with no
                // descriptor passed.
                path = fifos_.back()->path();
                break;
            case Kind::Device:
                path = side.device;
                break;
        }
    }

    void TearDown() override {
        // Pipes and FIFOs are released before InputKindTest::TearDown restores SIGPIPE, so their
        // feeders finish while it is still ignored.
        pipes_.clear();
        fifos_.clear();
        InputKindTest::TearDown();
    }

    std::vector<std::unique_ptr<FedPipe>> pipes_;
    std::vector<std::unique_ptr<FedFifo>> fifos_;
};

TEST_P(StreamTest, ComparedUntilEitherEnds) {
    const StreamCase& c = GetParam();
    CompareSettings settings = streamSettings();
    prepare(c.one, host.file1, settings.input1Fd, "one");
    prepare(c.two, host.file2, settings.input2Fd, "two");
    host.result = dir.file("report.txt");
    host.opts = {kAll, true, false};

    const CompareSummary s = CompareFiles(host, settings);

    // /dev/zero is sized by c.compared; every other kind ignores the bound.
    const std::string a = contentOf(c.one, c.compared), b = contentOf(c.two, c.compared);
    // The options are the same at every offset, so the expected lines use the host's options
    // throughout.
    const OptionsAt at = [&](std::uint64_t) { return host.opts; };
    EXPECT_EQ(report(), joinCrLf(expectedLines(a, b, host.opts, at, c.compared, false)));
    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    EXPECT_EQ(s.compared, c.compared);
    EXPECT_EQ(s.endedFirst, c.endedFirst);
    // An unknown size compares as nullopt. In FileEndsFirst, the pipe is read only to byte 100 of
    // its 300, so its size stays unknown while the file's is 100.
    EXPECT_EQ(s.size1Known ? std::optional(s.size1) : std::nullopt, c.size1);
    EXPECT_EQ(s.size2Known ? std::optional(s.size2) : std::nullopt, c.size2);
    // A stream's total is unknown, so the gauge gets only the 0 at Started and the 100 at Ended.
    EXPECT_EQ(host.gauge, (std::vector<int>{0, 100})) << "no percentage for a stream";
    // The bytes at every checkpoint; others only where the run waited for a
    // stream (a writer that was late), never beyond what was compared.
    std::vector<std::uint64_t> checkpoints;
    // Checkpoints are expected every 6 bytes; with compared = 100 that gives 6, 12, ..., 96,
    // sixteen values, and with 0 it gives none.
    for (std::uint64_t done = 6; done <= c.compared; done += 6) checkpoints.push_back(done);
    // std::includes needs both ranges sorted; the sort is checked on the next line.
    EXPECT_TRUE(std::includes(host.streamed.begin(), host.streamed.end(), checkpoints.begin(),
                              checkpoints.end()))
        << testing::PrintToString(host.streamed);
    EXPECT_TRUE(std::is_sorted(host.streamed.begin(), host.streamed.end()));
    if (!host.streamed.empty()) {
        // Progress is never expected past the bytes compared.
        EXPECT_LE(host.streamed.back(), c.compared);
    }
    EXPECT_TRUE(host.failures.empty());
    // Exactly one Done notice is given per run.
    EXPECT_EQ(host.notices, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StreamTest,
    testing::Values(StreamCase{"PipeAgainstEqualFile", pipeOf(bytes(300, 0)), file(bytes(300, 0)),
                               300, RunFile::None, 300, 300},
                    StreamCase{"PipeEndsFirst", pipeOf(bytes(100, 0)), file(bytes(300, 1)), 100,
                               RunFile::Input1, 100, 300},
                    StreamCase{"FileEndsFirst", pipeOf(bytes(300, 0)), file(bytes(100, 1)), 100,
                               RunFile::Input2, std::nullopt, 100},
                    StreamCase{"TwoPipesOfOneLength", pipeOf(bytes(1000, 0)),
                               pipeOf(bytes(1000, 1)), 1000, RunFile::None, 1000, 1000},
                    StreamCase{"FifoAgainstShorterPipe", fifoOf(bytes(500, 2)),
                               pipeOf(bytes(400, 3)), 400, RunFile::Input2, std::nullopt, 400},
                    StreamCase{"FileAgainstFifo", file(bytes(200, 4)), fifoOf(bytes(201, 5)), 200,
                               RunFile::Input1, 200, std::nullopt},
                    StreamCase{"DevZeroBoundedByTheFile", device("/dev/zero"),
                               file(devZeroFileBytes()), 5000, RunFile::Input2, std::nullopt, 5000},
                    StreamCase{"DevNullEndsAtOnce", device("/dev/null"), file("abc"), 0,
                               RunFile::Input1, 0, 3},
                    StreamCase{"ProcFileReadAsAStream", device("/proc/version"),
                               file(readWhole("/proc/version")), readWhole("/proc/version").size(),
                               RunFile::None, readWhole("/proc/version").size(),
                               readWhole("/proc/version").size()}),
    test::RowName());

// A slow stream: its progress is told as its bytes arrive, before each wait
// for more, not only at the checkpoints (which the run here passes over, as
// too little work is done between them).
TEST_F(InputKindTest, SlowStreamTellsProgressAsItsBytesArrive) {
    // The strings differ at offsets 3 and 9, giving the two differences expected below.
    const std::string a = "abcdefghij", b = "abcXefghiY";
    // As the expectations below show, the run receives 7 bytes, then the remaining 3, then the
    // end, with the given pause between pieces.
    TricklingPipe pipe({a.substr(0, 7), a.substr(7), ""}, std::chrono::milliseconds(300));
    CompareSettings settings = streamSettings();
    // With checkpoints no longer pumping each time, and one large block, progress comes from the
    // waits for the pipe.
    settings.pumpEveryCheckpoint = false;
    settings.blockSize = 4096;
    settings.input1Fd = pipe.fd();
    host.file1 = "-";
    host.file2 = dir.write("two.bin", b);
    host.result = dir.file("report.txt");

    const CompareSummary s = CompareFiles(host, settings);

    EXPECT_EQ(s.compared, 10u);
    EXPECT_EQ(s.differences, 2u);
    // On a busy machine pumpInterval can pass before the first checkpoint
    // (6 bytes): the run then stops there too, and tells that progress with
    // the stop. Such stops are set apart; what the waits told stays exact.
    std::vector<std::uint64_t> told;
    int checkpointStops = 0;
    for (const std::uint64_t done : host.streamed) {
        // A value of 6 can only come from a stop at the first checkpoint; every other value was
        // told before a wait.
        if (done == 6)
            ++checkpointStops;
        else
            told.push_back(done);
    }
    // Each pump is counted as one such checkpoint stop.
    EXPECT_EQ(host.pumps, checkpointStops);
    // 7 bytes compared while the next ones were on their way, then all 10
    // while the end was (0 first when the writer was late to start).
    if (!told.empty() && told.front() == 0) told.erase(told.begin());
    EXPECT_EQ(told, (std::vector<std::uint64_t>{7, 10}));
    EXPECT_EQ(host.gauge, (std::vector<int>{0, 100}));
}

TEST_F(InputKindTest, SameStreamTwiceIsReadOnceAndEqual) {
    const std::string data = bytes(1000, 0);
    FedPipe pipe(data);
    CompareSettings settings = streamSettings();
    // Both inputs name one descriptor, so there is a single reader and the run must read the pipe
    // once for both sides.
    settings.input1Fd = settings.input2Fd = pipe.fd();
    host.file1 = host.file2 = "-";
    host.result = dir.file("report.txt");

    const CompareSummary s = CompareFiles(host, settings);

    EXPECT_EQ(s.differences, 0u);
    EXPECT_EQ(s.compared, data.size());
    EXPECT_EQ(s.endedFirst, RunFile::None);
    // Both sizes equal the data's length because the single read served both sides.
    EXPECT_EQ(s.size1, data.size());
    EXPECT_EQ(s.size2, data.size());
    // F_GETFD returns -1 on a closed descriptor, so this checks the run did not close what it was
    // given.
    EXPECT_NE(::fcntl(pipe.fd(), F_GETFD), -1) << "a given descriptor stays open";
}

TEST_F(InputKindTest, StreamsOffCountANonFileAsEmpty) {
    FedPipe pipe("abc");
    // The literal settings do not read the pipe as a stream, so input 1 counts as empty and the
    // run ends with ZeroLength, writing no report.
    CompareSettings settings = literal;
    settings.input1Fd = pipe.fd();
    host.file1 = "-";
    host.file2 = dir.write("two.bin", "abd");
    host.result = dir.file("report.txt");

    const CompareSummary s = CompareFiles(host, settings);

    EXPECT_EQ(s.outcome, CompareSummary::Outcome::ZeroLength);
    EXPECT_FALSE(reportExists());
}

// ---- how inputs are opened --------------------------------------------------

// What a run ended with, in one line.
std::string describe(const std::function<CompareSummary()>& run) {
    // Flattens a run's summary, failure or thrown IoError into one string, so each row's expected
    // result is a single comparison.
    std::ostringstream out;
    try {
        const CompareSummary s = run();
        if (s.failure)
            out << "failed file " << static_cast<int>(s.failure->file) << " cause "
                << static_cast<int>(s.failure->cause) << " errno " << s.failure->err;
        else
            out << "outcome " << static_cast<int>(s.outcome) << " differences " << s.differences;
    } catch (const IoError& e) {
        out << "io error cause " << static_cast<int>(e.cause()) << " operation "
            << static_cast<int>(e.operation()) << " file " << static_cast<int>(e.file())
            << " errno " << e.err();
    }
    return out.str();
}

// Builds the same text describe gives for a summary failure with cause OpenFailed.
std::string failedOpen(RunFile file, int err) {
    return "failed file " + std::to_string(static_cast<int>(file)) + " cause " +
           std::to_string(static_cast<int>(FailureCause::OpenFailed)) + " errno " +
           std::to_string(err);
}

// Builds the text describe gives for a completed run with the given number of differences.
std::string completed(int differences) {
    return "outcome " + std::to_string(static_cast<int>(CompareSummary::Outcome::Completed)) +
           " differences " + std::to_string(differences);
}

struct AccessCase {
    const char* name;
    InputAccess access;
    mode_t input1Mode;
    mode_t reportMode;  // of a report already there
    std::string expected;
};

class AccessTest : public InputKindTest, public testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTest, AsAnOrdinaryUser) {
    const AccessCase& c = GetParam();
    // "abcdef" and "abXdYZ" differ at offsets 2, 4 and 5, hence completed(3).
    files("abcdef", "abXdYZ");
    // A report already present, so that a refused run can be seen to leave it as it was.
    dir.write("report.txt", "old");
    // dir.file("") names the directory itself; opening it to all lets the ordinary user create and
    // replace files there.
    ASSERT_EQ(::chmod(dir.file("").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(host.file1.c_str(), c.input1Mode), 0);
    ASSERT_EQ(::chmod(host.result.c_str(), c.reportMode), 0);
    CompareSettings settings = literal;
    settings.inputAccess = c.access;

    const test::OrdinaryRun run = test::asOrdinaryUser(
        [&] { return describe([&] { return CompareFiles(host, settings); }); });

    // A nonzero effective user makes the permission bits apply, where root would pass them.
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, c.expected);
    // The input is unchanged even when it was opened read-write.
    EXPECT_EQ(readWhole(host.file1), "abcdef");
    // A run that did not complete leaves the old report in place.
    if (c.expected != completed(3)) {
        EXPECT_EQ(report(), "old");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Access, AccessTest,
    testing::Values(AccessCase{"ReadOnlyFileComparesWhenOpenedReadOnly", InputAccess::ReadOnly,
                               0444, 0666, completed(3)},
                    AccessCase{"ReadOnlyFileRefusedWhenOpenedReadWrite", InputAccess::ReadWrite,
                               0444, 0666, failedOpen(RunFile::Input1, EACCES)},
                    AccessCase{"UnreadableFileRefusedEvenReadOnly", InputAccess::ReadOnly, 0200,
                               0666, failedOpen(RunFile::Input1, EACCES)},
                    AccessCase{
                        "ReadOnlyReportIsAccessDenied", InputAccess::ReadOnly, 0644, 0444,
                        "io error cause " + std::to_string(static_cast<int>(FailureCause::Io)) +
                            " operation " + std::to_string(static_cast<int>(RunOperation::Create)) +
                            " file 3 errno " + std::to_string(EACCES)}),
    test::RowName());

TEST_F(InputKindTest, RunningProgramComparesOnlyWhenOpenedReadOnly) {
    // Linux refuses to open a running executable for writing with ETXTBSY, so the default
    // read-write access fails on input 1.
    host.file1 = host.file2 = "/proc/self/exe";
    host.result = dir.file("report.txt");
    CompareSettings settings;
    EXPECT_EQ(describe([&] { return CompareFiles(host, settings); }),
              failedOpen(RunFile::Input1, ETXTBSY));
    settings.inputAccess = InputAccess::ReadOnly;
    // Read-only access opens it, and a file compared with itself has no differences.
    EXPECT_EQ(describe([&] { return CompareFiles(host, settings); }), completed(0));
}

// ---- the report is never an input ----------------------------------------

struct ReportFormCase {
    const char* name;
    // Aims the run's report at an input; descriptors it opens go to `open`.
    std::function<void(FakeHost&, CompareSettings&, const TempDir&, std::vector<FileDescriptor>&)>
        aim;
};

class ReportFormTest : public InputKindTest, public testing::WithParamInterface<ReportFormCase> {};

TEST_P(ReportFormTest, RefusedBeforeTheInputIsTouched) {
    files("first input bytes", "second input bytes");
    CompareSettings settings = streamSettings();
    std::vector<FileDescriptor> open;
    // Each row points the report at an input in its own way; the descriptors it opens stay in open
    // until the test ends.
    GetParam().aim(host, settings, dir, open);

    try {
        CompareFiles(host, settings);
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        EXPECT_EQ(e.cause(), FailureCause::ReportIsInput);
        EXPECT_EQ(e.file(), RunFile::Report);
        // The failure carries the report path as the host gave it, not a resolved one.
        EXPECT_EQ(e.failure().path, host.result);
    }
    EXPECT_EQ(readWhole(dir.file("one.bin")), "first input bytes");
    EXPECT_EQ(readWhole(dir.file("two.bin")), "second input bytes");
    // No line reached the pane, so the refusal came before any output.
    EXPECT_TRUE(host.pane.empty()) << "nothing was written anywhere";
}

int openOn(std::vector<FileDescriptor>& open, const std::string& path, int flags) {
    // The descriptor is kept in the vector so it stays open for the run and closes when the test
    // ends; the raw number is returned.
    open.push_back(FileDescriptor::open(path, flags));
    return open.back().get();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReportFormTest,
    testing::Values(
        ReportFormCase{"SamePath", [](FakeHost& h, CompareSettings&, const TempDir&,
                                      std::vector<FileDescriptor>&) { h.result = h.file1; }},
        ReportFormCase{
            "SymbolicLink",
            [](FakeHost& h, CompareSettings&, const TempDir& d, std::vector<FileDescriptor>&) {
                h.result = d.file("soft");
                // A symbolic link whose target is the second input.
                std::filesystem::create_symlink(h.file2, h.result);
            }},
        ReportFormCase{
            "HardLink",
            [](FakeHost& h, CompareSettings&, const TempDir& d, std::vector<FileDescriptor>&) {
                h.result = d.file("hard");
                // A hard link shares the first input's file, though the path differs.
                std::filesystem::create_hard_link(h.file1, h.result);
            }},
        ReportFormCase{
            "ProcSelfFd",
            [](FakeHost& h, CompareSettings&, const TempDir&, std::vector<FileDescriptor>& open) {
                // The /proc/self/fd entry resolves to the second input opened here.
                h.result = "/proc/self/fd/" + std::to_string(openOn(open, h.file2, O_RDONLY));
            }},
        ReportFormCase{
            "StandardOutputOnAnInput",
            [](FakeHost& h, CompareSettings& s, const TempDir&, std::vector<FileDescriptor>& open) {
                // The report goes to a descriptor writing to input 1, and "-" makes the run use
                // reportFd.
                s.reportFd = openOn(open, h.file1, O_WRONLY);
                h.result = "-";
            }},
        ReportFormCase{
            "StandardOutputAppendingToAnInput",
            [](FakeHost& h, CompareSettings& s, const TempDir&, std::vector<FileDescriptor>& open) {
                // The same with appending, which would not truncate the input but must still be
                // refused.
                s.reportFd = openOn(open, h.file2, O_WRONLY | O_APPEND);
                h.result = "-";
            }},
        ReportFormCase{
            "StandardInputNamedAsTheReport",
            [](FakeHost& h, CompareSettings& s, const TempDir&, std::vector<FileDescriptor>& open) {
                // Input 1 is read from a descriptor while the report path names the file behind
                // it.
                s.input1Fd = openOn(open, h.file1, O_RDONLY);
                h.result = h.file1;
                h.file1 = "-";
            }}),
    test::RowName());

// ---- files read to their real end ----------------------------------------------

struct ChangeCase {
    const char* name;
    std::string a, b;
    // Done to the two files (paths) at the run's first checkpoint, once
    // the first block of each has been read.
    std::function<void(const std::string&, const std::string&)> change;
    // The contents after the change, from which the expected report lines are built.
    std::string a2, b2;  // the bytes the files hold from then on
    std::uint64_t compared;
    RunFile endedFirst;
    // Checked only when endedFirst is not None.
    std::uint64_t endSize;  // the size of the input that ended first
};

class FileChangeTest : public CompareRunTest, public testing::WithParamInterface<ChangeCase> {};

// With filesToTheirEnd, the size stated at the start is only a guess: the
// files are compared up to where their reads end.
TEST_P(FileChangeTest, ComparedUpToTheRealEnd) {
    const ChangeCase& c = GetParam();
    files(c.a, c.b);
    CompareSettings settings = streamSettings();
    // The files are read until their reads return the end, not up to the sizes found when they
    // were opened.
    settings.filesToTheirEnd = true;
    host.onPump = [&](FakeHost& h, int call) {
        // The first pump comes after the first block of each file, so the change lands mid-run.
        if (call == 1) c.change(h.file1, h.file2);
    };

    const CompareSummary s = CompareFiles(host, settings);

    EXPECT_EQ(s.outcome, CompareSummary::Outcome::Completed);
    EXPECT_EQ(s.compared, c.compared);
    EXPECT_EQ(s.endedFirst, c.endedFirst);
    if (c.endedFirst != RunFile::None) {
        // The size reported for the input that ended first is where its reads ended.
        EXPECT_EQ(c.endedFirst == RunFile::Input1 ? s.size1 : s.size2, c.endSize);
    }
    const RunOptions o = host.opts;
    EXPECT_EQ(report(), joinCrLf(expectedLines(
                            c.a2, c.b2, o, [&](std::uint64_t) { return o; }, c.compared, false)));
}

void append(const std::string& path, const std::string& bytes) {
    // A temporary stream appends the bytes and flushes them when it is destroyed at the end of the
    // statement.
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// 20 bytes; the change rows grow or cut the inputs relative to it.
const std::string kTwenty = "0123456789abcdefghij";

INSTANTIATE_TEST_SUITE_P(
    InputKinds, FileChangeTest,
    testing::Values(
        ChangeCase{"SecondGrowsToTheFirstsLength", kTwenty, "0123456789",
                   [](const std::string&, const std::string& two) { append(two, "abXdefghij"); },
                   kTwenty, "0123456789abXdefghij", 20, RunFile::None, 0},
        ChangeCase{"SecondGrowsPastTheFirst", kTwenty, "0123456789",
                   [](const std::string&, const std::string& two) { append(two, "abcdefghijk"); },
                   kTwenty, kTwenty + "k", 20, RunFile::Input1, 20},
        ChangeCase{"FirstShrinks", kTwenty, "0123456x89abcdefghij",
                   [](const std::string& one, const std::string&) {
                       // Cutting the first file to 12 bytes ends the comparison there; the second
                       // file's 'x' at offset 7 is still within it.
                       std::filesystem::resize_file(one, 12);
                   },
                   kTwenty.substr(0, 12), "0123456x89abcdefghij", 12, RunFile::Input1, 12},
        ChangeCase{"BothShrinkAlike", kTwenty, "x123456789abcdefghij",
                   [](const std::string& one, const std::string& two) {
                       // Both files cut to 9 end together, so endedFirst is None and the remaining
                       // difference is the 'x' at offset 0.
                       std::filesystem::resize_file(one, 9);
                       std::filesystem::resize_file(two, 9);
                   },
                   kTwenty.substr(0, 9), "x12345678", 9, RunFile::None, 0}),
    test::RowName());

// ---- failures name their file ------------------------------------------------

TEST_F(InputKindTest, ReadFailureNamesTheInputAndItsErrno) {
    files("abc", "abd");
    // A write-only descriptor makes every read fail with EBADF, which the failure must attribute
    // to input 2 at offset 0.
    FileDescriptor writeOnly = FileDescriptor::open(host.file2, O_WRONLY);
    CompareSettings settings = literal;
    settings.input2Fd = writeOnly.get();
    host.file2 = "-";
    try {
        CompareFiles(host, settings);
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        // The expected failure names input 2, the Io cause, EBADF, offset 0, the path "-" and the
        // read operation.
        EXPECT_EQ(e.failure(), (RunFailure{RunFile::Input2, FailureCause::Io, EBADF, 0, "-",
                                           RunOperation::Read}));
    }
    // The run must not close a descriptor it was given, even after a failed read.
    EXPECT_NE(::fcntl(writeOnly.get(), F_GETFD), -1) << "a given descriptor stays open";
}

}  // namespace
}  // namespace kvirlon
