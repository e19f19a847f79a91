// End-to-end cases: the real kvirlon-cli program at the edges of the
// platform: closed standard descriptors, a report that leads to an input,
// stop signals, a FIFO report nobody reads, a terminal of some width.

#include <gtest/gtest.h>

#include "rowname.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clirunner.h"
#include "filedescriptor.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::CliResult;
using test::CliRun;
using test::PrintTo;
using test::readFile;
using test::runCli;
using test::Snapshot;
using test::TempDir;

const std::string kRule = std::string(65, '-') + "\r\n";

// Files "one" and "two" of the given size that differ at every step-th
// offset, written in small pieces so that this process stays small: a
// child's peak memory as wait4() tells it can include its parent's.
void writePair(const TempDir& dir, std::size_t size, std::size_t step) {
    std::ofstream one(dir.file("one"), std::ios::binary), two(dir.file("two"), std::ios::binary);
    std::string a(std::size_t(1) << 16, '\0'), b;
    for (std::size_t done = 0; done < size; done += a.size()) {
        for (std::size_t k = 0; k < a.size(); ++k) a[k] = static_cast<char>((done + k) * 131 >> 3);
        b = a;
        for (std::size_t k = (step - done % step) % step; k < b.size(); k += step)
            b[k] = static_cast<char>(~b[k]);
        one.write(a.data(), static_cast<std::streamsize>(a.size()));
        two.write(b.data(), static_cast<std::streamsize>(b.size()));
    }
}

// ------------------------------------------------- closed standard descriptors

struct Failure {
    const char* name;
    // Arguments, given the folder that holds "one" and "two".
    std::function<std::vector<std::string>(const TempDir&)> args;
    int status;
};

const Failure kFailures[] = {
    {"MissingSecondInput",
     [](const TempDir& d) {
         return std::vector<std::string>{d.file("one"), d.file("none"), d.file("report.txt")};
     },
     2},
    {"MissingFirstInput",
     [](const TempDir& d) {
         return std::vector<std::string>{d.file("none"), d.file("two"), d.file("report.txt")};
     },
     2},
    {"ReportIsFirstInput",
     [](const TempDir& d) {
         return std::vector<std::string>{d.file("one"), d.file("two"), d.file("one")};
     },
     2},
    {"ReportFolderMissing",
     [](const TempDir& d) {
         return std::vector<std::string>{d.file("one"), d.file("two"), d.file("no/report.txt")};
     },
     2},
    {"UsageError", [](const TempDir& d) { return std::vector<std::string>{d.file("one")}; }, 2},
    {"Differences",
     [](const TempDir& d) {
         return std::vector<std::string>{d.file("one"), d.file("two"), d.file("report.txt")};
     },
     1},
};

struct ClosedCase {
    std::string name;
    std::vector<int> closed;
    Failure failure;
};

class ClosedDescriptorsTest : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedDescriptorsTest, NoFileLandsOnAStandardDescriptor) {
    const ClosedCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "the first input, 31 bytes long\n"));
    inputs.add(dir.write("two", "the second input, 32 bytes long\n"));
    CliRun run{c.failure.args(dir)};
    run.closed = c.closed;

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, c.failure.status);
    EXPECT_EQ(inputs.changed(), "");
    // With standard error open, the messages still reach it.
    const bool errOpen = std::find(c.closed.begin(), c.closed.end(), 2) == c.closed.end();
    if (errOpen) {
        EXPECT_NE(r.err, "");
    }
}

std::vector<ClosedCase> closedCases() {
    const std::vector<std::pair<std::string, std::vector<int>>> closings{{"Stdin", {0}},
                                                                         {"Stdout", {1}},
                                                                         {"Stderr", {2}},
                                                                         {"StdinAndStderr", {0, 2}},
                                                                         {"All", {0, 1, 2}}};
    std::vector<ClosedCase> cases;
    for (const auto& [closedName, fds] : closings)
        for (const Failure& f : kFailures)
            cases.push_back({closedName + "Closed_" + f.name, fds, f});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Cli, ClosedDescriptorsTest, testing::ValuesIn(closedCases()),
                         test::RowName());

// A closed standard descriptor stands for one that fails when used: a
// report to a closed standard output, or a read of a closed standard input,
// is trouble (as cmp says), not a silent success.
struct ClosedUseCase {
    const char* name;
    std::function<std::vector<std::string>(const TempDir&)> args;
    std::vector<int> closed;
    std::string err;  // <one> stands for the path of "one"
};

class ClosedDescriptorUseTest : public testing::TestWithParam<ClosedUseCase> {};

TEST_P(ClosedDescriptorUseTest, IsTroubleWithAMessage) {
    const ClosedUseCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "one"));
    inputs.add(dir.write("other", "two"));
    inputs.add(dir.write("empty", ""));
    CliRun run{c.args(dir)};
    run.closed = c.closed;

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(inputs.changed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ClosedDescriptorUseTest,
    testing::Values(
        ClosedUseCase{"ReportToClosedStandardOutput",
                      [](const TempDir& d) {
                          return std::vector<std::string>{d.file("one"), d.file("other"), "-"};
                      },
                      {1},
                      "kvirlon-cli: standard output: Bad file descriptor; the report is "
                      "incomplete\n"},
        ClosedUseCase{"EqualFilesReportToClosedStandardOutput",
                      [](const TempDir& d) {
                          return std::vector<std::string>{d.file("one"), d.file("one"), "-"};
                      },
                      {1},
                      "kvirlon-cli: standard output: Bad file descriptor; the report is "
                      "incomplete\n"},
        ClosedUseCase{"HelpToClosedStandardOutput",
                      [](const TempDir&) { return std::vector<std::string>{"--help"}; },
                      {1},
                      "kvirlon-cli: write error: Bad file descriptor\n"},
        ClosedUseCase{"VersionToClosedStandardOutput",
                      [](const TempDir&) { return std::vector<std::string>{"--version"}; },
                      {1},
                      "kvirlon-cli: write error: Bad file descriptor\n"},
        ClosedUseCase{"ClosedStandardInputAgainstAnEmptyFile",
                      [](const TempDir& d) {
                          return std::vector<std::string>{"-", d.file("empty"), d.file("r")};
                      },
                      {0},
                      "kvirlon-cli: standard input: Bad file descriptor\n"},
        ClosedUseCase{"ClosedStandardInputAsSecondFile",
                      [](const TempDir& d) {
                          return std::vector<std::string>{d.file("one"), "-", d.file("r")};
                      },
                      {0},
                      "kvirlon-cli: standard input: Bad file descriptor\n"},
        ClosedUseCase{"AllClosedNothingToSay",
                      [](const TempDir& d) {
                          return std::vector<std::string>{"-", d.file("one"), "-"};
                      },
                      {0, 1, 2},
                      ""}),
    test::RowName());

// ------------------------------------------------------ report leads to an input

struct GuardCase {
    const char* name;
    // Prepares the report argument (and the run) given the folder.
    std::function<std::string(const TempDir&, CliRun&, std::vector<int>&)> report;
};

class ReportIsInputTest : public testing::TestWithParam<GuardCase> {};

TEST_P(ReportIsInputTest, RefusedAndTheInputKeepsItsBytes) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "first input\n"));
    inputs.add(dir.write("two", "second input\n"));
    CliRun run{{dir.file("one"), dir.file("two")}};
    std::vector<int> opened;
    run.args.push_back(GetParam().report(dir, run, opened));

    const CliResult r = runCli(run);
    for (int fd : opened) ::close(fd);

    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(inputs.changed(), "");
    EXPECT_EQ(r.err.rfind("kvirlon-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ReportIsInputTest,
    testing::Values(GuardCase{"SamePath", [](const TempDir& d, CliRun&,
                                             std::vector<int>&) { return d.file("two"); }},
                    GuardCase{"DotDotPath",
                              [](const TempDir& d, CliRun&, std::vector<int>&) {
                                  std::filesystem::create_directory(d.file("sub"));
                                  return d.file("sub/../one");
                              }},
                    GuardCase{"Symlink",
                              [](const TempDir& d, CliRun&, std::vector<int>&) {
                                  std::filesystem::create_symlink(d.file("one"), d.file("link"));
                                  return d.file("link");
                              }},
                    GuardCase{"HardLink",
                              [](const TempDir& d, CliRun&, std::vector<int>&) {
                                  std::filesystem::create_hard_link(d.file("two"), d.file("hard"));
                                  return d.file("hard");
                              }},
                    GuardCase{"ProcSelfFd",
                              [](const TempDir& d, CliRun& run, std::vector<int>& opened) {
                                  const int fd =
                                      ::open(d.file("one").c_str(), O_RDONLY | O_CLOEXEC);
                                  opened.push_back(fd);
                                  run.dups.push_back({fd, 7});
                                  return std::string("/proc/self/fd/7");
                              }},
                    GuardCase{"StandardOutputOnAnInput",
                              [](const TempDir& d, CliRun& run, std::vector<int>& opened) {
                                  const int fd = ::open(d.file("two").c_str(),
                                                        O_WRONLY | O_APPEND | O_CLOEXEC);
                                  opened.push_back(fd);
                                  run.stdoutFd = fd;
                                  return std::string("-");
                              }}),
    test::RowName());

// A character device holds no data that a report could destroy: it is
// taken as the report even when an input is that same device.
struct DeviceReportCase {
    const char* name;
    // The arguments, given the folder and a terminal's name; may wire the run.
    std::function<std::vector<std::string>(const TempDir&, const std::string&, CliRun&)> args;
    int status;
};

class DeviceReportTest : public testing::TestWithParam<DeviceReportCase> {};

TEST_P(DeviceReportTest, IsNeverRefusedAsAnInput) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "one"));
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string tty = ::ttyname(slave);
    CliRun run;
    run.args = GetParam().args(dir, tty, run);

    const CliResult r = runCli(run);
    ::close(slave);
    ::close(master);

    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.err.find("is one of the input files"), std::string::npos) << r.err;
    EXPECT_EQ(inputs.changed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, DeviceReportTest,
    testing::Values(
        DeviceReportCase{"DevNullThreeTimes",
                         [](const TempDir&, const std::string&, CliRun&) {
                             return std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"};
                         },
                         0},
        DeviceReportCase{"StandardOutputOnDevNullWithDevNullInput",
                         [](const TempDir& d, const std::string&, CliRun& run) {
                             run.stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
                             run.closeAfterStart.push_back(run.stdoutFd);
                             return std::vector<std::string>{"/dev/null", d.file("one"), "-"};
                         },
                         1},
        DeviceReportCase{"TerminalAsInputAndReport",
                         [](const TempDir& d, const std::string& tty, CliRun&) {
                             return std::vector<std::string>{"-n", "0", tty, d.file("one"), tty};
                         },
                         0},
        DeviceReportCase{"StandardOutputOnTheTerminalThatIsStandardInput",
                         [](const TempDir& d, const std::string& tty, CliRun& run) {
                             run.stdinFd = ::open(tty.c_str(), O_RDWR | O_CLOEXEC);
                             run.stdoutFd = run.stdinFd;
                             run.closeAfterStart.push_back(run.stdinFd);
                             return std::vector<std::string>{"-n", "0", "-", d.file("one"), "-"};
                         },
                         0}),
    test::RowName());

// A report that leads to an input is refused before it is opened for
// writing: nothing watching the input sees it written, and an input the
// user may not write is still refused for what it is.
TEST(ReportIsInputTest, RefusedBeforeItIsOpenedForWriting) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "first input\n"));
    inputs.add(dir.write("two", "second input\n"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.file("two").c_str(), IN_OPEN | IN_CLOSE_WRITE), 0);

    const CliResult r = runCli({{dir.file("one"), dir.file("two"), dir.file("two")}});

    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "kvirlon-cli: " + dir.file("two") + ": is one of the input files; not overwritten\n");
    // The input was opened once, to be read, and never for writing.
    int opens = 0, writes = 0;
    alignas(struct inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* p = events; p < events + n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(p);
            opens += (e->mask & IN_OPEN) != 0;
            writes += (e->mask & IN_CLOSE_WRITE) != 0;
            p += sizeof(struct inotify_event) + e->len;
        }
    ::close(watch);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(inputs.changed(), "");
}

TEST(ReportIsInputTest, AnInputTheUserMayNotWriteIsRefusedAsAnInput) {
    TempDir dir;
    ::chmod(dir.file("").c_str(), 0755);
    Snapshot inputs;
    inputs.add(dir.write("one", "first input\n"));
    inputs.add(dir.write("two", "second input\n"));
    ::chmod(dir.file("one").c_str(), 0444);
    CliRun run{{dir.file("one"), dir.file("two"), dir.file("one")}};
    run.asNobody = true;

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "kvirlon-cli: " + dir.file("one") + ": is one of the input files; not overwritten\n");
    EXPECT_EQ(inputs.changed(), "");
}

// ----------------------------------------------------------- read-only inputs

struct ReadOnlyCase {
    const char* name;
    // Prepares FILE1 and FILE2, given a folder every user may enter.
    std::function<std::pair<std::string, std::string>(const TempDir&)> inputs;
    bool asNobody;
};

class ReadOnlyInputTest : public testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyInputTest, FilesThatCanOnlyBeReadAreCompared) {
    TempDir dir;
    ::chmod(dir.file("").c_str(), 0755);
    const auto [one, two] = GetParam().inputs(dir);
    Snapshot inputs;
    inputs.add(one);
    inputs.add(two);
    CliRun run{{one, two, "-"}};
    run.asNobody = GetParam().asNobody;

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("0 differing bytes in "), 13u) << r.err;
    EXPECT_EQ(r.out.substr(r.out.size() - 2 * kRule.size()), kRule + kRule);
    EXPECT_EQ(inputs.changed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, ReadOnlyInputTest,
    testing::Values(
        ReadOnlyCase{"ReadOnlyFilesOfAnotherUser",
                     [](const TempDir& d) {
                         const std::string a = d.write("a", "root's file"),
                                           b = d.write("b", "root's file");
                         ::chmod(a.c_str(), 0444);
                         ::chmod(b.c_str(), 0444);
                         return std::pair{a, b};
                     },
                     true},
        ReadOnlyCase{"SystemProgram",
                     [](const TempDir&) {
                         return std::pair<std::string, std::string>{"/bin/ls", "/bin/ls"};
                     },
                     true},
        ReadOnlyCase{
            "RunningProgramItself",
            [](const TempDir&) {
                return std::pair<std::string, std::string>{KVIRLON_CLI_PATH, KVIRLON_CLI_PATH};
            },
            false}),
    test::RowName());

// ------------------------------------------------------------------- streams

// Writes data into the FIFO at path from a thread (its open waits for the
// program to open the other side).
class FifoWriter {
public:
    FifoWriter(const std::string& path, std::string data)
        : thread_([path, data = std::move(data)] {
              const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd < 0) return;
              ::signal(SIGPIPE, SIG_IGN);
              for (std::size_t done = 0; done < data.size();) {
                  const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
                  if (n <= 0) break;
                  done += static_cast<std::size_t>(n);
              }
              ::close(fd);
          }) {}
    ~FifoWriter() { thread_.join(); }

private:
    std::thread thread_;
};

// The report for two inputs over their common length, in code page 1251.
std::string report1251(const std::string& a, const std::string& b) {
    std::string out = "N\xE1\xE0\xE9\xF2\xE0| HEX | : | HEX |\r\n";
    const std::string rule = std::string(23, '-') + "\r\n";
    out += rule;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%6zu|   %02X    |   %02X \r\n", i,
                      static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]));
        out += line;
    }
    return out + rule;
}

struct StreamCase {
    const char* name;
    // FILE1 for the run, given the folder and the run (to wire its input).
    std::function<std::string(const TempDir&, CliRun&, const std::string& data,
                              std::unique_ptr<FifoWriter>&)>
        first;
    std::string data;   // what FILE1 delivers
    std::string other;  // FILE2, a regular file
    int status;
    std::string err;  // <two> stands for FILE2's path
};

class StreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, ComparedUntilEitherEnds) {
    const StreamCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("two", c.other));
    CliRun run{{"--no-ascii", "--no-dec", "--no-bin"}};
    std::unique_ptr<FifoWriter> writer;
    run.args.push_back(c.first(dir, run, c.data, writer));
    run.args.push_back(dir.file("two"));
    run.args.push_back(dir.file("report.txt"));

    const CliResult r = runCli(run);
    writer.reset();

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(readFile(dir.file("report.txt")), report1251(c.data, c.other));
    std::string err = c.err;
    if (const auto p = err.find("<two>"); p != std::string::npos)
        err.replace(p, 5, dir.file("two"));
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(inputs.changed(), "");
}

std::string stdinDash(const TempDir&, CliRun& run, const std::string& data,
                      std::unique_ptr<FifoWriter>&) {
    run.input = data;
    return "-";
}

const std::string kStreamData = "stream of bytes, thirty-three\x01\x02\x03\n";  // 33 bytes
const std::string kStreamFile = "stream Of bytes, thirty-three\x01\x02\x04\nand more";

INSTANTIATE_TEST_SUITE_P(
    Cli, StreamTest,
    testing::Values(
        StreamCase{"StandardInputDash", stdinDash, kStreamData, kStreamFile, 1,
                   "kvirlon-cli: EOF on standard input after byte 33\n"
                   "kvirlon-cli: 2 differing bytes in 33 bytes compared\n"},
        StreamCase{"DevStdin",
                   [](const TempDir& d, CliRun& run, const std::string& data,
                      std::unique_ptr<FifoWriter>& w) {
                       stdinDash(d, run, data, w);
                       return std::string("/dev/stdin");
                   },
                   kStreamData, kStreamFile, 1,
                   "kvirlon-cli: EOF on /dev/stdin after byte 33\n"
                   "kvirlon-cli: 2 differing bytes in 33 bytes compared\n"},
        StreamCase{
            "Fifo",
            [](const TempDir& d, CliRun&, const std::string& data, std::unique_ptr<FifoWriter>& w) {
                const std::string fifo = d.file("fifo");
                ::mkfifo(fifo.c_str(), 0600);
                w = std::make_unique<FifoWriter>(fifo, data);
                return fifo;
            },
            kStreamData, kStreamData, 0, "kvirlon-cli: 0 differing bytes in 33 bytes compared\n"},
        StreamCase{
            "ProcessSubstitution",
            [](const TempDir&, CliRun& run, const std::string& data, std::unique_ptr<FifoWriter>&) {
                // As bash gives <(command): a pipe on a descriptor, named
                // /dev/fd/N (here its writer is already done).
                int fds[2];
                if (::pipe2(fds, O_CLOEXEC) != 0) return std::string();
                if (::write(fds[1], data.data(), data.size()) != static_cast<ssize_t>(data.size()))
                    return std::string();
                ::close(fds[1]);
                run.dups.push_back({fds[0], 63});
                run.closeAfterStart.push_back(fds[0]);
                return std::string("/dev/fd/63");
            },
            kStreamData, kStreamFile, 1,
            "kvirlon-cli: EOF on /dev/fd/63 after byte 33\n"
            "kvirlon-cli: 2 differing bytes in 33 bytes compared\n"},
        StreamCase{"CharacterDeviceZero",
                   [](const TempDir&, CliRun&, const std::string&, std::unique_ptr<FifoWriter>&) {
                       return std::string("/dev/zero");
                   },
                   std::string(9, '\0'), std::string("\0\0\x07\0\0\0\0\0\x09", 9), 1,
                   "kvirlon-cli: EOF on <two> after byte 9\n"
                   "kvirlon-cli: 2 differing bytes in 9 bytes compared\n"},
        StreamCase{"DevNullIsEmpty",
                   [](const TempDir&, CliRun&, const std::string&, std::unique_ptr<FifoWriter>&) {
                       return std::string("/dev/null");
                   },
                   "", "x", 1,
                   "kvirlon-cli: EOF on /dev/null which is empty\n"
                   "kvirlon-cli: 0 differing bytes in 0 bytes compared\n"},
        StreamCase{"ProcFileThatSaysItIsEmpty",
                   [](const TempDir&, CliRun&, const std::string&, std::unique_ptr<FifoWriter>&) {
                       return std::string("/proc/version");
                   },
                   readFile("/proc/version"), readFile("/proc/version"), 0,
                   "kvirlon-cli: 0 differing bytes in " +
                       std::to_string(readFile("/proc/version").size()) + " bytes compared\n"}),
    test::RowName());

// Standard input that is a regular file is compared from where its
// position stands (a shell may have read part of it), -i counting from
// there, and is left after the last byte read, as cmp leaves it.
struct PositionCase {
    const char* name;
    std::vector<std::string> options;
    off_t position;  // of standard input on "one" when the program starts
    int status;
    std::string report;  // the difference lines, without the header and rules
    std::string err;
    off_t after;  // the position the program leaves
};

class StandardInputPositionTest : public testing::TestWithParam<PositionCase> {};

TEST_P(StandardInputPositionTest, ComparedFromItAndLeftAfterTheLastByteRead) {
    const PositionCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "abcdefgh"));
    inputs.add(dir.write("two", "defgXh"));
    const int in = ::open(dir.file("one").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::lseek(in, c.position, SEEK_SET), c.position);
    CliRun run{c.options};
    run.args.insert(run.args.end(),
                    {"--no-ascii", "--no-dec", "--no-bin", "-", dir.file("two"), dir.file("r")});
    run.stdinFd = in;

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, c.status);
    std::string err = c.err;
    if (const auto p = err.find("<two>"); p != std::string::npos)
        err.replace(p, 5, dir.file("two"));
    EXPECT_EQ(r.err, err);
    const std::string rule = std::string(23, '-') + "\r\n";
    EXPECT_EQ(readFile(dir.file("r")),
              "N\xE1\xE0\xE9\xF2\xE0| HEX | : | HEX |\r\n" + rule + c.report + rule);
    EXPECT_EQ(::lseek(in, 0, SEEK_CUR), c.after);
    ::close(in);
    EXPECT_EQ(inputs.changed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, StandardInputPositionTest,
    testing::Values(PositionCase{"FromTheStart",
                                 {},
                                 0,
                                 1,
                                 "     0|   61    |   64 \r\n"
                                 "     1|   62    |   65 \r\n"
                                 "     2|   63    |   66 \r\n"
                                 "     3|   64    |   67 \r\n"
                                 "     4|   65    |   58 \r\n"
                                 "     5|   66    |   68 \r\n",
                                 "kvirlon-cli: EOF on <two> after byte 6\n"
                                 "kvirlon-cli: 6 differing bytes in 6 bytes compared\n",
                                 8},
                    PositionCase{"FromThePositionAShellLeft",
                                 {},
                                 3,
                                 1,
                                 "     4|   68    |   58 \r\n",
                                 "kvirlon-cli: EOF on standard input after byte 5\n"
                                 "kvirlon-cli: 1 differing byte in 5 bytes compared\n",
                                 8},
                    PositionCase{"SkipCountsFromThePosition",
                                 {"-i", "1"},
                                 3,
                                 1,
                                 "     4|   68    |   58 \r\n",
                                 "kvirlon-cli: EOF on standard input after byte 5\n"
                                 "kvirlon-cli: 1 differing byte in 4 bytes compared\n",
                                 8},
                    PositionCase{"LimitLeavesTheRestUnread",
                                 {"-n", "2"},
                                 3,
                                 0,
                                 "",
                                 "kvirlon-cli: 0 differing bytes in 2 bytes compared\n",
                                 5},
                    PositionCase{"AtTheEnd",
                                 {},
                                 8,
                                 1,
                                 "",
                                 "kvirlon-cli: EOF on standard input which is empty\n"
                                 "kvirlon-cli: 0 differing bytes in 0 bytes compared\n",
                                 8}),
    test::RowName());

// A file that states more bytes than it holds (as sysfs files state 4096)
// is compared up to its real end, as cmp compares it.
TEST(StreamTest, FilesOfSysfsAreReadToTheirRealEnd) {
    std::string sysfs;
    for (const char* candidate :
         {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled",
          "/sys/devices/system/cpu/possible", "/sys/power/state"}) {
        struct stat st {};
        if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::size_t>(st.st_size) > readFile(candidate).size()) {
            sysfs = candidate;
            break;
        }
    }
    ASSERT_NE(sysfs, "") << "no sysfs file that states more than it holds";
    TempDir dir;
    const std::string content = readFile(sysfs);
    const std::string copy = dir.write("copy", content);
    const std::string summary =
        "kvirlon-cli: 0 differing bytes in " + std::to_string(content.size()) + " bytes compared\n";

    for (const std::string& other : {sysfs, copy}) {
        const CliResult r = runCli({{sysfs, other, dir.file("r")}});
        EXPECT_EQ(r.status, 0) << other;
        EXPECT_EQ(r.err, summary) << other;
    }
    const CliResult r = runCli({{sysfs, dir.write("longer", content + "x"), dir.file("r")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvirlon-cli: EOF on " + sysfs + " after byte " +
                         std::to_string(content.size()) + "\n" + summary);
}

TEST(StreamTest, SecondFileFromStandardInputWithARegion) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "0123456789"));
    CliRun run{{"-i", "2", "-n", "5", dir.file("one"), "-", "-"}};
    run.input = "01x3456x89";
    const CliResult r = runCli(run);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("     2|"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("     7|"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "kvirlon-cli: 1 differing byte in 5 bytes compared\n");
    EXPECT_EQ(inputs.changed(), "");
}

TEST(StreamTest, MemoryStaysSmallForALongStream) {
    TempDir dir;
    writePair(dir, 64 << 20, 4093);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer copies "one" into the FIFO in pieces.
    std::thread writer([&] {
        std::ifstream in(dir.file("one"), std::ios::binary);
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        std::string piece(1 << 16, '\0');
        while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount()) {
            if (::write(fd, piece.data(), static_cast<std::size_t>(in.gcount())) <= 0) break;
        }
        ::close(fd);
    });
    const CliResult r = runCli({{fifo, dir.file("two"), dir.file("report.txt")}});
    writer.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvirlon-cli: 16397 differing bytes in 67108864 bytes compared\n");
    EXPECT_LT(r.maxRssKiB, 32 * 1024);
}

// ------------------------------------------------------------------- signals

struct SignalCase {
    const char* name;
    int signal;
};

class StopSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(StopSignalTest, ClosesTheReportAndExitsWith128PlusTheSignal) {
    TempDir dir;
    writePair(dir, 4 << 20, 1);
    Snapshot inputs;
    inputs.add(dir.file("one"));
    inputs.add(dir.file("two"));
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const int err =
        ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid =
        test::startCli({{dir.file("one"), dir.file("two"), "-"}}, pipeFds[1], err, -1);
    ::close(pipeFds[1]);
    ::close(err);
    ASSERT_GT(pid, 0);

    // Once the first lines arrive the run is in its loop, held up by the pipe.
    std::string out;
    char buf[65536];
    while (out.size() < 200000) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        ASSERT_GT(n, 0);
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::kill(pid, GetParam().signal);
    out += test::drainFd(pipeFds[0]);
    ::close(pipeFds[0]);
    CliResult r;
    test::finishCli(pid, r);

    EXPECT_EQ(r.status, 128 + GetParam().signal);
    ASSERT_GT(out.size(), 2 * kRule.size());
    EXPECT_EQ(out.substr(out.size() - kRule.size()), kRule);
    EXPECT_LT(out.size(), std::size_t(4 << 20) * 67);  // stopped well before the end
    // Whole lines only: every line before the closing rule is a difference line.
    const std::size_t lastLine = out.rfind("\r\n", out.size() - kRule.size() - 1);
    const std::size_t lineStart = out.rfind("\r\n", lastLine - 1) + 2;
    EXPECT_EQ(lastLine - lineStart, 65u);
    EXPECT_EQ(readFile(dir.file("stderr")).rfind("kvirlon-cli: interrupted: ", 0), 0u);
    EXPECT_EQ(inputs.changed(), "");
}

INSTANTIATE_TEST_SUITE_P(Cli, StopSignalTest,
                         testing::Values(SignalCase{"Interrupt", SIGINT},
                                         SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP}),
                         test::RowName());

// Whether the process has a handler for `signal` (SigCgt in its status)
// and is asleep, as it is once it waits in a blocking call.
bool catchesAndSleeps(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool caught = false, asleep = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("State:", 0) == 0)
            asleep = line.find_first_not_of(" \t", 6) != std::string::npos &&
                     line[line.find_first_not_of(" \t", 6)] == 'S';
        if (line.rfind("SigCgt:", 0) == 0)
            caught = (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    }
    return caught && asleep;
}

// Sends `signal` to the program once it has installed its handlers and is
// waiting (however slowly it starts, under a sanitizer on a busy machine),
// and reaps it. False when it had not ended 10 s later (it is then killed).
bool signalWhileWaiting(pid_t pid, int signal, int& status) {
    bool sent = false;
    for (int tries = 0; tries < 1000; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        if (!sent && catchesAndSleeps(pid, signal)) {
            // Asleep twice in a row: in its wait, not between two calls.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (catchesAndSleeps(pid, signal)) {
                ::kill(pid, signal);
                sent = true;
            }
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

// Runs the program with a FIFO nobody opens from the other side as FILE1
// (asFirstInput) or as REPORT: it waits in open() until the signal comes,
// and then leaves the old report as it was and says so.
void expectSignalEndsBlockedOpen(int signal, bool asFirstInput) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "abc"));
    inputs.add(dir.write("two", "abd"));
    inputs.add(dir.write("r", "the old report\n"));
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    const std::vector<std::string> args =
        asFirstInput ? std::vector<std::string>{dir.file("fifo"), dir.file("two"), dir.file("r")}
                     : std::vector<std::string>{dir.file("one"), dir.file("two"), dir.file("fifo")};
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err =
        ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = test::startCli({args}, out, err, -1);
    ::close(out);
    ::close(err);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(signalWhileWaiting(pid, signal, status)) << "the program still waits in open()";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(readFile(dir.file("stderr")),
              "kvirlon-cli: " + args[2] +
                  ": interrupted before the report was written; left as it was\n");
    EXPECT_EQ(inputs.changed(), "");
}

// Runs the program with standard input a pipe that has received `sent` and
// then falls silent without closing, its messages going to dir/stderr, and
// stops it with `signal` while it waits for more. False when it had not
// ended (status is then not valid).
bool stopWhileStdinSilent(const std::vector<std::string>& args, const std::string& sent,
                          const TempDir& dir, int signal, int& status) {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return false;
    const bool written =
        ::write(input[1], sent.data(), sent.size()) == static_cast<ssize_t>(sent.size());
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err =
        ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = written ? test::startCli({args}, out, err, input[0]) : -1;
    ::close(out);
    ::close(err);
    ::close(input[0]);
    const bool ended = pid > 0 && signalWhileWaiting(pid, signal, status);
    ::close(input[1]);
    return ended;
}

// File N 2 is standard input, a pipe whose writer sent two bytes and then
// fell silent without closing it: the run waits in read() after them until
// the signal comes, and then ends as an interrupted run does.
TEST_P(StopSignalTest, EndsAWaitForASilentStream) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "abcdefgh"));
    int status = 0;
    ASSERT_TRUE(stopWhileStdinSilent({dir.file("one"), "-", dir.file("r")}, "xb", dir,
                                     GetParam().signal, status))
        << "the program still waits for the stream";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
    const std::string report = readFile(dir.file("r"));
    ASSERT_GT(report.size(), 2 * kRule.size());
    EXPECT_EQ(report.substr(report.size() - kRule.size()), kRule);
    // The two bytes that came were compared as they came: 'a' against 'x'.
    EXPECT_NE(report.find("     0|    a    61    97 01100001    |    x    78   120 01111000 "),
              std::string::npos)
        << report;
    EXPECT_EQ(readFile(dir.file("stderr")),
              "kvirlon-cli: interrupted: 2 bytes compared, 1 differing so far\n");
    EXPECT_EQ(inputs.changed(), "");
}

// The same with --shifts, file 1 a stream that sent the start of file 2
// with a substituted byte, then fell silent: the run ends as in the default
// mode, its report closed with the shift report's rule line. (A difference
// is decided once 2.5 times the bound and about 1300 bytes more have come.)
TEST_P(StopSignalTest, EndsAShiftAwareWaitForASilentStream) {
    TempDir dir;
    Snapshot inputs;
    const std::string two(4096, 'z');
    inputs.add(dir.write("two", two));
    const std::string sent = std::string(100, 'z') + "Q" + std::string(3000, 'z');
    int status = 0;
    ASSERT_TRUE(stopWhileStdinSilent(
        {"--shifts=64", "--no-ascii", "--no-dec", "--no-bin", "-", dir.file("two"), dir.file("r")},
        sent, dir, GetParam().signal, status))
        << "the program still waits for the stream";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
    const std::string rule = std::string(30, '-') + "\r\n";
    EXPECT_EQ(readFile(dir.file("r")),
              "N\xE1\xE0\xE9\xF2\xE0| HEX | : | HEX |N\xE1\xE0\xE9\xF2\xE0|\r\n" + rule +
                  "   100|   51    |   7A    100|\r\n" + rule);
    EXPECT_EQ(readFile(dir.file("stderr")),
              "kvirlon-cli: interrupted: 1 substituted, 0 inserted, 0 deleted bytes so far\n");
    EXPECT_EQ(inputs.changed(), "");
}

// The same while -i passes over the start of that silent stream: the
// report was not begun, so the old one stays as it was, and a line says so.
TEST_P(StopSignalTest, EndsASkipOfASilentStream) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "abcdefgh"));
    inputs.add(dir.write("r", "the old report\n"));
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::write(input[1], "xb", 2), 2);
    const int out = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int err =
        ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid =
        test::startCli({{"-i", "4", dir.file("one"), "-", dir.file("r")}}, out, err, input[0]);
    ::close(out);
    ::close(err);
    ::close(input[0]);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = signalWhileWaiting(pid, GetParam().signal, status);
    ::close(input[1]);
    ASSERT_TRUE(ended) << "the program still skips the stream";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
    EXPECT_EQ(readFile(dir.file("stderr")),
              "kvirlon-cli: " + dir.file("r") +
                  ": interrupted before the report was written; left as it was\n");
    EXPECT_EQ(inputs.changed(), "");
}

// The report goes into a pipe that nobody reads: once it is full the
// program waits in write(); one signal ends that wait and the run.
TEST_P(StopSignalTest, EndsAWriteBlockedOnAFullPipe) {
    TempDir dir;
    writePair(dir, 1 << 20, 1);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const int err =
        ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = test::startCli({{dir.file("one"), dir.file("two"), "-"}}, report[1], err, -1);
    ::close(report[1]);
    ::close(err);
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool ended = signalWhileWaiting(pid, GetParam().signal, status);
    ::close(report[0]);
    ASSERT_TRUE(ended) << "the program still waits to write";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam().signal);
    EXPECT_EQ(readFile(dir.file("stderr")),
              "kvirlon-cli: standard output: interrupted while writing; the report is "
              "incomplete\n");
}

TEST_P(StopSignalTest, EndsABlockedOpenOfAFifoReport) {
    expectSignalEndsBlockedOpen(GetParam().signal, false);
}

TEST_P(StopSignalTest, EndsABlockedOpenOfAFifoInput) {
    expectSignalEndsBlockedOpen(GetParam().signal, true);
}

// ------------------------------------------------------------------ terminal

// Runs the program on a pseudo-terminal of the given width that is its
// controlling terminal (standard error; standard output to /dev/null).
// Everything written to the terminal is collected while it runs; act() is
// called once with the terminal's master side and a look at what the
// terminal got so far.
// runOnTerminal's reportFd, as the child sees it.
constexpr int kReportFd = 5;

struct TerminalRun {
    int status = -1;
    std::string tty;
};

TerminalRun runOnTerminal(const std::vector<std::string>& args, unsigned short cols,
                          const std::function<void(int, const std::function<std::string()>&)>& act,
                          int reportFd = -1) {
    TerminalRun result;
    struct winsize ws {};
    ws.ws_col = cols;
    ws.ws_row = 24;
    int master = -1;
    // Built before the fork: the child only duplicates and executes.
    std::vector<char*> argv{const_cast<char*>(KVIRLON_CLI_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char lcAll[] = "LC_ALL=C";
    char* envp[] = {lcAll, nullptr};
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return result;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        // dup2 onto itself would leave the close-on-exec flag in place.
        if (reportFd == kReportFd)
            ::fcntl(kReportFd, F_SETFD, 0);
        else if (reportFd >= 0)
            ::dup2(reportFd, kReportFd);
        ::execve(KVIRLON_CLI_PATH, argv.data(), envp);
        ::_exit(127);
    }
    std::mutex m;
    std::thread reader([&] {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // EIO once the child has gone
            std::lock_guard lock(m);
            result.tty.append(buf, static_cast<std::size_t>(n));
        }
    });
    act(master, [&] {
        std::lock_guard lock(m);
        return result.tty;
    });
    CliResult r;
    test::finishCli(pid, r);
    reader.join();
    ::close(master);
    result.status = r.status;
    return result;
}

// The progress lines drawn, in order: the texts between "\r" and "\033[J".
std::vector<std::string> progressLines(const std::string& tty) {
    std::vector<std::string> lines;
    for (std::size_t p = tty.find('\r'); p != std::string::npos; p = tty.find('\r', p + 1)) {
        const std::size_t end = tty.find("\033[J", p);
        if (end == std::string::npos) break;
        if (end > p + 1 && tty.find('\r', p + 1) >= end)
            lines.push_back(tty.substr(p + 1, end - p - 1));
    }
    return lines;
}

struct WidthCase {
    const char* name;
    unsigned short cols;
};

class TerminalWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(TerminalWidthTest, ProgressLineFitsAndIsClearedBeforeMessages) {
    TempDir dir;
    writePair(dir, 8 << 20, 1);
    const TerminalRun t = runOnTerminal({dir.file("one"), dir.file("two"), dir.file("report.txt")},
                                        GetParam().cols, [](int, const auto&) {});
    EXPECT_EQ(t.status, 1);
    const std::vector<std::string> lines = progressLines(t.tty);
    ASSERT_FALSE(lines.empty()) << t.tty;
    for (const std::string& line : lines) EXPECT_LT(line.size(), GetParam().cols) << line;
    EXPECT_EQ(lines.front().back(), '%');
    // The summary comes on a line of its own, after the progress line went.
    EXPECT_NE(t.tty.find("\r\033[Jkvirlon-cli: 8388608 differing bytes in 8388608 bytes "
                         "compared"),
              std::string::npos)
        << t.tty;
}

INSTANTIATE_TEST_SUITE_P(Cli, TerminalWidthTest,
                         testing::Values(WidthCase{"Wide", 120}, WidthCase{"Narrow", 24},
                                         WidthCase{"TooNarrowForABar", 9}),
                         test::RowName());

TEST(TerminalTest, ProgressLineFollowsAResize) {
    TempDir dir;
    writePair(dir, 1 << 20, 1);
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    // The report goes into a pipe this test empties slowly, so the run is
    // still going when the terminal shrinks.
    const TerminalRun t = runOnTerminal(
        {dir.file("one"), dir.file("two"), "/dev/fd/" + std::to_string(kReportFd)}, 100,
        [&](int master, const std::function<std::string()>& ttySoFar) {
            ::close(pipeFds[1]);
            // Let the run go on until it has drawn a line at the first width.
            char buf[65536];
            while (ttySoFar().find("%\033[J") == std::string::npos)
                if (::read(pipeFds[0], buf, sizeof buf) <= 0) break;
            struct winsize ws {};
            ws.ws_col = 30;
            ws.ws_row = 24;
            ::ioctl(master, TIOCSWINSZ, &ws);  // the terminal sends SIGWINCH
            test::drainFd(pipeFds[0]);
            ::close(pipeFds[0]);
        },
        pipeFds[1]);
    EXPECT_EQ(t.status, 1);
    const std::vector<std::string> lines = progressLines(t.tty);
    ASSERT_GE(lines.size(), 2u) << t.tty;
    EXPECT_GT(lines.front().size(), 30u);
    EXPECT_LT(lines.back().size(), 30u) << lines.back();
}

TEST(TerminalTest, StreamProgressCountsBytes) {
    TempDir dir;
    writePair(dir, 8 << 20, 1);
    const int in = ::open(dir.file("one").c_str(), O_RDONLY | O_CLOEXEC);
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    std::thread feeder([&] {
        std::string piece(1 << 16, '\0');
        for (ssize_t n; (n = ::read(in, piece.data(), piece.size())) > 0;)
            if (::write(pipeFds[1], piece.data(), static_cast<std::size_t>(n)) != n) break;
        ::close(pipeFds[1]);
    });
    const TerminalRun t = runOnTerminal(
        {"/dev/fd/" + std::to_string(kReportFd), dir.file("two"), dir.file("report.txt")}, 60,
        [](int, const auto&) {}, pipeFds[0]);
    feeder.join();
    ::close(pipeFds[0]);
    ::close(in);
    EXPECT_EQ(t.status, 1);
    const std::vector<std::string> lines = progressLines(t.tty);
    ASSERT_FALSE(lines.empty()) << t.tty;
    for (const std::string& line : lines) {
        EXPECT_LT(line.size(), 60u) << line;
        EXPECT_NE(line.find(" bytes compared"), std::string::npos) << line;
    }
}

TEST(TerminalTest, NothingOfTheProgressWhenStandardErrorIsNoTerminal) {
    TempDir dir;
    writePair(dir, 8 << 20, 1);
    const CliResult r = runCli({{dir.file("one"), dir.file("two"), dir.file("report.txt")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kvirlon-cli: 8388608 differing bytes in 8388608 bytes compared\n");
}

// The report goes to the terminal the progress line would be drawn on,
// named otherwise than '-': no progress line among its lines.
struct SameTerminalCase {
    const char* name;
    const char* report;
};

class SameTerminalTest : public testing::TestWithParam<SameTerminalCase> {};

TEST_P(SameTerminalTest, NoProgressLineAmongTheReportsLines) {
    // Long enough for many progress lines: a quarter GiB of two streams.
    const TerminalRun t = runOnTerminal({"-n", "256M", "/dev/zero", "/dev/zero", GetParam().report},
                                        80, [](int, const auto&) {});
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(progressLines(t.tty), std::vector<std::string>{}) << t.tty;
    EXPECT_NE(t.tty.find("kvirlon-cli: 0 differing bytes in 268435456 bytes compared"),
              std::string::npos)
        << t.tty;
}

INSTANTIATE_TEST_SUITE_P(Cli, SameTerminalTest,
                         testing::Values(SameTerminalCase{"ControllingTerminal", "/dev/tty"},
                                         SameTerminalCase{"StandardErrorsName", "/dev/stderr"},
                                         SameTerminalCase{"ThroughProcSelfFd", "/proc/self/fd/2"}),
                         test::RowName());

// A slow stream: the progress line counts the bytes compared while the run
// waits for more, not only once enough bytes have come for a checkpoint.
TEST(TerminalTest, SlowStreamDrawsItsProgressAsItsBytesArrive) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    dir.write("two", "abcXefgh");
    bool drawnWhileWaiting = false;
    const TerminalRun t = runOnTerminal(
        {fifo, dir.file("two"), dir.file("report.txt")}, 80,
        [&](int, const std::function<std::string()>& tty) {
            FileDescriptor writer = FileDescriptor::open(fifo, O_WRONLY);
            ASSERT_TRUE(writer.writeAll(std::string("abcdefg")));
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!drawnWhileWaiting && std::chrono::steady_clock::now() < until) {
                const std::vector<std::string> lines = progressLines(tty());
                drawnWhileWaiting =
                    std::find(lines.begin(), lines.end(), "7 bytes compared") != lines.end();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            writer.writeAll(std::string("h"));
        });
    EXPECT_TRUE(drawnWhileWaiting) << t.tty;
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.tty.find("kvirlon-cli: 1 differing byte in 8 bytes compared"), std::string::npos)
        << t.tty;
}

TEST(TerminalTest, QuietDrawsNoProgressOnATerminal) {
    TempDir dir;
    writePair(dir, 8 << 20, 1);
    const TerminalRun t =
        runOnTerminal({"-s", dir.file("one"), dir.file("two"), dir.file("report.txt")}, 80,
                      [](int, const auto&) {});
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.tty, "");
}

TEST(CliTest, MemoryStaysSmallWhateverTheFileSize) {
    TempDir dir;
    writePair(dir, 48 << 20, 4093);
    const CliResult r = runCli({{dir.file("one"), dir.file("two"), dir.file("report.txt")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.maxRssKiB, 32 * 1024);
}

// The largest bound on two small files takes what those files need: the
// aligner's tables are sized by the longer file, not by the bound (1 GiB
// would take several GiB), and the report is the default bound's.
TEST(CliTest, ShiftBoundBeyondTheFilesCostsWhatTheFilesNeed) {
    TempDir dir;
    dir.write("one", "abcdefghijkl");
    dir.write("two", "abcXdefghijk");
    const CliResult large =
        runCli({{"--shifts=1G", dir.file("one"), dir.file("two"), dir.file("large.txt")}});
    const CliResult usual =
        runCli({{"--shifts", dir.file("one"), dir.file("two"), dir.file("usual.txt")}});
    EXPECT_EQ(large.status, 1);
    EXPECT_EQ(usual.status, 1);
    EXPECT_LT(large.maxRssKiB, 32 * 1024);
    EXPECT_EQ(readFile(dir.file("large.txt")), readFile(dir.file("usual.txt")));
}

}  // namespace
}  // namespace kvirlon
