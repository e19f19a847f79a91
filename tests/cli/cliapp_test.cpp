// End-to-end cases: the real kvirlon-cli program on files in a fresh folder.

#include <gtest/gtest.h>

#include "rowname.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "reportlayout.h"
#include "tempdir.h"
#include "textutil.h"

extern char** environ;

namespace kvirlon {
namespace {

using test::PrintTo;

using test::readFile;
using test::TempDir;

struct Result {
    int status = -1;  // exit status, or -1
    std::string out, err;
    long maxRssKiB = 0;
};

std::string drain(int fd) {
    std::string s;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Starts kvirlon-cli with args; its standard output goes to outFd, its
// standard error to errFd.
pid_t start(const std::vector<std::string>& args, int outFd, int errFd) {
    std::vector<char*> argv{const_cast<char*>(KVIRLON_CLI_PATH)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, KVIRLON_CLI_PATH, &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

void finish(pid_t pid, Result& r) {
    int status = 0;
    struct rusage ru {};
    ::wait4(pid, &status, 0, &ru);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxRssKiB = ru.ru_maxrss;
}

Result run(const TempDir& dir, const std::vector<std::string>& args) {
    const std::string outPath = dir.file("stdout"), errPath = dir.file("stderr");
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Result r;
    const pid_t pid = start(args, out, err);
    ::close(out);
    ::close(err);
    if (pid < 0) return r;
    finish(pid, r);
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

std::string expectedReport(const std::string& a, const std::string& b, const Representations& rep,
                           bool dos) {
    auto put = [&](std::string line) {
        if (dos && rep.ascii) TextUtil::WinToDosStr(line);
        return line + "\r\n";
    };
    const std::string header = ReportLayout::headerLine(rep);
    const std::string rule = ReportLayout::ruleLine(header) + "\r\n";
    std::string out = put(header) + rule;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out += put(ReportLayout::diffLine(i, static_cast<std::uint8_t>(a[i]),
                                              static_cast<std::uint8_t>(b[i]), rep));
    return out + rule;
}

const std::string kA("one \xC0\xF0 two\x00!!", 13);
const std::string kB("one \xC1\xF0 TWO\x01!! and a tail", 24);

struct CliCase {
    const char* name;
    std::vector<std::string> options;
    std::string a, b;
    Representations rep;
    bool dos;
    int status;
    std::vector<std::string> errLines;  // standard error, line by line
};

class CliRunTest : public testing::TestWithParam<CliCase> {};

TEST_P(CliRunTest, WritesTheWindowsReportAndTellsTheRest) {
    const CliCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = c.options;
    for (const char* f : {"one", "two"}) args.push_back(dir.write(f, f[1] == 'n' ? c.a : c.b));
    args.push_back(dir.file("report.txt"));

    const Result r = run(dir, args);

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(readFile(dir.file("report.txt")), expectedReport(c.a, c.b, c.rep, c.dos));
    std::string err;
    for (const auto& line : c.errLines) {
        std::string l = line;
        for (const char* f : {"one", "two"})
            if (auto p = l.find(std::string("<") + f + ">"); p != std::string::npos)
                l.replace(p, 5, dir.file(f));
        err += "kvirlon-cli: " + l + "\n";
    }
    EXPECT_EQ(r.err, err);
    EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliRunTest,
    testing::Values(
        CliCase{"DifferencesIn866WithEofNote",
                {},
                kA,
                kB,
                Representations{},
                true,
                1,
                {"EOF on <one> after byte 13; the last 11 bytes of <two> were not compared",
                 "5 differing bytes in 13 bytes compared"}},
        CliCase{"Codepage1251NoBin",
                {"--codepage=1251", "--no-bin"},
                kB,
                kA,
                Representations{true, true, true, false},
                false,
                1,
                {"EOF on <two> after byte 13; the last 11 bytes of <one> were not compared",
                 "5 differing bytes in 13 bytes compared"}},
        CliCase{"NoAsciiIsNeverConverted",
                {"--no-ascii"},
                kA,
                kB,
                Representations{false, true, true, true},
                false,
                1,
                {"EOF on <one> after byte 13; the last 11 bytes of <two> were not compared",
                 "5 differing bytes in 13 bytes compared"}},
        CliCase{"EqualFiles",
                {},
                "same",
                "same",
                Representations{},
                true,
                0,
                {"0 differing bytes in 4 bytes compared"}},
        CliCase{"OneDifference",
                {},
                "same",
                "sane",
                Representations{},
                true,
                1,
                {"1 differing byte in 4 bytes compared"}}),
    test::RowName());

struct TroubleCase {
    const char* name;
    std::function<std::vector<std::string>(const TempDir&)> args;
    std::string err;  // expected standard error after "kvirlon-cli: "
};

class CliTroubleTest : public testing::TestWithParam<TroubleCase> {};

TEST_P(CliTroubleTest, ExitsWithTwoAndTheMessage) {
    TempDir dir;
    dir.write("one", "abc");
    dir.write("two", "abd");
    const Result r = run(dir, GetParam().args(dir));
    EXPECT_EQ(r.status, 2);
    std::string err = GetParam().err;
    for (auto p = err.find("<dir>"); p != std::string::npos; p = err.find("<dir>"))
        err.replace(p, 5, dir.file(""));
    EXPECT_EQ(r.err, "kvirlon-cli: " + err + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("report.txt")));
    EXPECT_EQ(readFile(dir.file("one")), "abc");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliTroubleTest,
    testing::Values(
        TroubleCase{"MissingInput",
                    [](const TempDir& d) {
                        return std::vector<std::string>{d.file("none"), d.file("two"),
                                                        d.file("report.txt")};
                    },
                    "Файл N 1 : \"<dir>none\" НЕ найден, возможно скрыт, только для чтения "
                    "или системный !"},
        TroubleCase{"BlankPath",
                    [](const TempDir& d) {
                        return std::vector<std::string>{d.file("one"), "  ", d.file("report.txt")};
                    },
                    "Бестолочь! Файл N 2 НЕ задан !"},
        TroubleCase{"ZeroLength",
                    [](const TempDir& d) {
                        d.write("empty", "");
                        return std::vector<std::string>{d.file("empty"), d.file("one"),
                                                        d.file("report.txt")};
                    },
                    "Один из файлов - НУЛЕВОЙ длины !\nkvirlon-cli: EOF on <dir>empty which is "
                    "empty; the last 3 bytes of " +
                        std::string("<dir>one") + " were not compared"},
        TroubleCase{
            "ReportIsAnInput",
            [](const TempDir& d) {
                return std::vector<std::string>{d.file("one"), d.file("two"), d.file("one")};
            },
            "I/O error 32."},
        TroubleCase{"DiskFull",
                    [](const TempDir& d) {
                        return std::vector<std::string>{d.file("one"), d.file("two"), "/dev/full"};
                    },
                    "Disk full."},
        TroubleCase{"UsageError",
                    [](const TempDir&) { return std::vector<std::string>{"--bogus"}; },
                    "unknown option '--bogus'\nTry 'kvirlon-cli --help' for more information."}),
    test::RowName());

TEST(CliTest, ReportToStandardOutputIsTheSameBytes) {
    TempDir dir;
    const Result r = run(dir, {dir.write("one", kA), dir.write("two", kB), "-"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedReport(kA, kB, Representations{}, true));
}

TEST(CliTest, HelpAndVersionGoToStandardOutput) {
    TempDir dir;
    const Result help = run(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: kvirlon-cli"), std::string::npos);
    const Result version = run(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("kvirlon-cli (Kvirlon) ", 0), 0u);
}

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

TEST(CliTest, CtrlCStillClosesTheReportAndExits130) {
    TempDir dir;
    writePair(dir, 4 << 20, 1);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int err = ::open(dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = start({dir.file("one"), dir.file("two"), "-"}, pipeFds[1], err);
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
    ::kill(pid, SIGINT);
    out += drain(pipeFds[0]);
    ::close(pipeFds[0]);
    Result r;
    finish(pid, r);

    EXPECT_EQ(r.status, 130);
    const std::string rule = std::string(65, '-') + "\r\n";
    ASSERT_GT(out.size(), 2 * rule.size());
    EXPECT_EQ(out.substr(out.size() - rule.size()), rule);
    EXPECT_LT(out.size(), std::size_t(4 << 20) * 67);  // stopped well before the end
    // Whole lines only: every line before the closing rule is a difference line.
    const std::size_t lastLine = out.rfind("\r\n", out.size() - rule.size() - 1);
    const std::size_t lineStart = out.rfind("\r\n", lastLine - 1) + 2;
    EXPECT_EQ(lastLine - lineStart, 65u);
    EXPECT_NE(readFile(dir.file("stderr")).find("kvirlon-cli: interrupted after "),
              std::string::npos);
}

TEST(CliTest, MemoryStaysSmallWhateverTheFileSize) {
    TempDir dir;
    writePair(dir, 48 << 20, 4093);
    const Result r = run(dir, {dir.file("one"), dir.file("two"), dir.file("report.txt")});
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(r.maxRssKiB, 32 * 1024);
}

TEST(CliTest, ProgressBarOnATerminal) {
    TempDir dir;
    dir.write("one", "abcdef");
    dir.write("two", "abcxef");
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const int out = ::open("/dev/null", O_WRONLY);
    const pid_t pid = start({dir.file("one"), dir.file("two"), dir.file("report.txt")}, out, slave);
    ::close(out);
    ::close(slave);
    ASSERT_GT(pid, 0);
    const std::string tty = drain(master);  // ends with EIO once the child has gone
    ::close(master);
    Result r;
    finish(pid, r);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(tty.find("\r[" + std::string(40, '.') + "] 0%"), std::string::npos) << tty;
    EXPECT_NE(tty.find("\r\033[K"), std::string::npos);
    EXPECT_NE(tty.find("1 differing byte in 6 bytes compared"), std::string::npos);
}

}  // namespace
}  // namespace kvirlon
