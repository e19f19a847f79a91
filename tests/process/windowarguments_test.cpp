// The windowed program's command line: paths made absolute, the two
// information options, the usage errors, and a failed write of the help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "filedescriptor.h"
#include "rowname.h"
#include "windowarguments.h"

using kvirlon::WindowArguments;
using kvirlon::test::PrintTo;
using Action = WindowArguments::Action;

namespace {

// The expected outcome of parsing one command line. offset and notTaken have defaults, so most
// rows leave them out.
struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    Action action;
    std::vector<std::string> files;
    const char* error;
    std::uint64_t offset = 0;
    std::vector<std::string> notTaken = {};
    friend void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }
};

class WindowArgs : public ::testing::TestWithParam<ArgsCase> {};

}  // namespace

// out starts with a stale file. Success rows expecting no files show that parse replaces the list
// instead of adding to it.
TEST_P(WindowArgs, Parse) {
    const ArgsCase& c = GetParam();
    WindowArguments out;
    out.files = {"/stale"};
    std::string error;
    // A fixed working directory is passed in, so relative paths are joined to it as plain text.
    // "../" is kept and no check is made that the file exists.
    ASSERT_EQ(WindowArguments::parse(c.args, "/home/u/work", out, error), c.ok) << error;
    if (c.ok) {
        EXPECT_EQ(out.action, c.action);
        EXPECT_EQ(out.files, c.files);
        EXPECT_EQ(out.offset, c.offset);
        EXPECT_EQ(out.notTaken, c.notTaken);
    } else {
        EXPECT_EQ(error, c.error);
    }
}

// Without options, at most three paths are accepted and a fourth is an extra operand. An unknown
// option is reported before the operand count, even when it comes last. --help wins over a later
// unknown option. --open takes any number of files: the first two go into files and the rest into
// notTaken. --view needs two files and an optional hex or decimal offset wider than 32 bits; 0x1F
// gives 31.
INSTANTIATE_TEST_SUITE_P(
    WindowArguments, WindowArgs,
    ::testing::Values(
        ArgsCase{"None", {}, true, Action::Run, {}, ""},
        ArgsCase{"OneAbsolute", {"/data/a.bin"}, true, Action::Run, {"/data/a.bin"}, ""},
        ArgsCase{"ThreeMixed",
                 {"a.bin", "../b.bin", "/tmp/r.txt"},
                 true,
                 Action::Run,
                 {"/home/u/work/a.bin", "/home/u/work/../b.bin", "/tmp/r.txt"},
                 ""},
        ArgsCase{"MissingFileKept", {"no such"}, true, Action::Run, {"/home/u/work/no such"}, ""},
        ArgsCase{"LoneDashIsAPath", {"-"}, true, Action::Run, {"/home/u/work/-"}, ""},
        ArgsCase{"DoubleDashEndsOptions",
                 {"--", "--help", "-x"},
                 true,
                 Action::Run,
                 {"/home/u/work/--help", "/home/u/work/-x"},
                 ""},
        ArgsCase{"Help", {"a", "--help", "--bogus"}, true, Action::Help, {}, ""},
        ArgsCase{"Version", {"--version"}, true, Action::Version, {}, ""},
        ArgsCase{"UnknownLong", {"--nope"}, false, Action::Run, {}, "unknown option '--nope'"},
        ArgsCase{"QtStyleOption",
                 {"-style", "fusion"},
                 false,
                 Action::Run,
                 {},
                 "unknown option '-style'"},
        ArgsCase{"Empty", {"a", ""}, false, Action::Run, {}, "empty file name"},
        ArgsCase{"FourPaths", {"a", "b", "c", "d"}, false, Action::Run, {}, "extra operand 'd'"},
        ArgsCase{"FourPathsAfterAnUnknownOption",
                 {"a", "b", "c", "d", "--nope"},
                 false,
                 Action::Run,
                 {},
                 "unknown option '--nope'"},
        ArgsCase{
            "OpenTwoFiles", {"--open", "a", "/b"}, true, Action::Run, {"/home/u/work/a", "/b"}, ""},
        ArgsCase{"OpenNoFile", {"--open"}, true, Action::Run, {}, ""},
        ArgsCase{"OpenThreeFilesLeavesTheReportField",
                 {"--open", "a", "b", "c"},
                 true,
                 Action::Run,
                 {"/home/u/work/a", "/home/u/work/b"},
                 "",
                 0,
                 {"/home/u/work/c"}},
        ArgsCase{"OpenFiveFilesAfterThePaths",
                 {"a", "b", "c", "/d", "e", "--open"},
                 true,
                 Action::Run,
                 {"/home/u/work/a", "/home/u/work/b"},
                 "",
                 0,
                 {"/home/u/work/c", "/d", "/home/u/work/e"}},
        ArgsCase{"OpenWithView",
                 {"--open", "--view", "a", "b"},
                 false,
                 Action::Run,
                 {},
                 "--view and --open cannot be used together"},
        ArgsCase{"View", {"--view", "a", "/b"}, true, Action::View, {"/home/u/work/a", "/b"}, ""},
        ArgsCase{"ViewAtHexOffsetAfterThePaths",
                 {"a", "b", "0x1F", "--view"},
                 true,
                 Action::View,
                 {"/home/u/work/a", "/home/u/work/b"},
                 "",
                 31},
        ArgsCase{"ViewAtDecimalOffset",
                 {"--view", "--", "-a", "b", "4294967297"},
                 true,
                 Action::View,
                 {"/home/u/work/-a", "/home/u/work/b"},
                 "",
                 4294967297},
        ArgsCase{"ViewOfOneFile",
                 {"--view", "a"},
                 false,
                 Action::Run,
                 {},
                 "--view needs FILE1 FILE2 [OFFSET]"},
        ArgsCase{"ViewAtNoNumber",
                 {"--view", "a", "b", "12z"},
                 false,
                 Action::Run,
                 {},
                 "invalid offset '12z'"},
        ArgsCase{"ViewOfThreePathsAndOffset",
                 {"--view", "a", "b", "c", "1"},
                 false,
                 Action::Run,
                 {},
                 "extra operand '1'"}),
    [](const auto& info) { return std::string(info.param.name); });

// One count of files left over beyond the two that are taken, with paths the notice must name and
// its expected last characters.
struct NoticeCase {
    const char* name;
    std::size_t extra;  // files beyond the two taken
    std::vector<std::string> named;
    const char* ending;  // what the notice ends with
};

class WindowArgumentsNotice : public ::testing::TestWithParam<NoticeCase> {};

// The leftover paths are numbered from /f/3, because the first two files were taken.
TEST_P(WindowArgumentsNotice, NamesTheFilesNotTaken) {
    WindowArguments args;
    for (std::size_t i = 0; i < GetParam().extra; ++i)
        args.notTaken.push_back("/f/" + std::to_string(i + 3));
    const std::string notice = args.notTakenNotice();
    // With nothing left over, the notice is empty and the other checks do not apply.
    if (GetParam().extra == 0) {
        EXPECT_EQ(notice, "");
        return;
    }
    // rfind(..., 0) == 0 is a prefix test. The total reported is the leftover count plus two:
    // twelve leftovers give 14.
    EXPECT_EQ(notice.rfind("Выбрано файлов: " + std::to_string(GetParam().extra + 2) +
                               ", а сравниваются два. В поля «Файл N 1» и «Файл N 2» взяты "
                               "первые два, остальные не взяты:\n",
                           0),
              0u)
        << notice;
    for (const std::string& path : GetParam().named)
        EXPECT_NE(notice.find("\n" + path), std::string::npos) << path << " in " << notice;
    // The notice ends with no trailing newline, either on the last named path or on the "… и ещё"
    // tail.
    EXPECT_EQ(notice.substr(notice.size() - std::strlen(GetParam().ending)), GetParam().ending);
    // One line for each file named, one more for those left unnamed.
    const std::size_t named = std::min<std::size_t>(GetParam().extra, 10);
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'),
              static_cast<long>(named + (GetParam().extra > named ? 1 : 0)))
        << notice;
}

INSTANTIATE_TEST_SUITE_P(
    WindowArguments, WindowArgumentsNotice,
    ::testing::Values(NoticeCase{"AllTaken", 0, {}, ""},
                      NoticeCase{"OneLeft", 1, {"/f/3"}, "\n/f/3"},
                      NoticeCase{"TenLeftAllNamed", 10, {"/f/3", "/f/12"}, "\n/f/12"},
                      NoticeCase{"TwelveLeftTenNamed", 12, {"/f/3", "/f/12"}, "\n… и ещё 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The help must start with the plain usage line and mention both other forms and both information
// options.
TEST(WindowArguments, HelpNamesTheUsageAndTheOptions) {
    const std::string help = WindowArguments::helpText();
    // rfind(..., 0) == 0 checks that the help begins with this line.
    EXPECT_EQ(help.rfind("Usage: kvirlon [FILE1 [FILE2 [REPORT]]]\n", 0), 0u);
    EXPECT_NE(help.find("kvirlon --view FILE1 FILE2 [OFFSET]\n"), std::string::npos);
    EXPECT_NE(help.find("kvirlon --open [FILE]...\n"), std::string::npos);
    EXPECT_NE(help.find("--help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
}

namespace {

using kvirlon::test::PrintTo;

// One descriptor to print the version text to, with the exit status and error message expected.
struct PrintCase {
    const char* name;
    // The descriptor to print to (the test closes what it opened).
    int (*open)(int pipeEnd);
    int status;
    const char* message;  // on the error descriptor
};

class WindowArgumentsPrint : public ::testing::TestWithParam<PrintCase> {};

}  // namespace

// The help or the version reaches its reader, or the failure is told with
// status 2, as kvirlon-cli does.
TEST_P(WindowArgumentsPrint, ReportsAFailedWrite) {
    int outPipe[2], errPipe[2];
    ASSERT_EQ(::pipe(outPipe), 0);
    ASSERT_EQ(::pipe(errPipe), 0);
    const int out = GetParam().open(outPipe[1]);
    // When another descriptor is used, the pipe's write end is closed at once, so nothing reaches
    // the pipe.
    if (out != outPipe[1]) ::close(outPipe[1]);
    // print returns 0 on success. On failure it returns 2 and writes "kvirlon: write error: "
    // followed by the system message to the error descriptor.
    EXPECT_EQ(WindowArguments::print("kvirlon (Kvirlon) 1.02\n", out, errPipe[1]),
              GetParam().status);
    ::close(errPipe[1]);
    std::string said, printed;
    kvirlon::FileDescriptor(errPipe[0]).readAll(said);
    kvirlon::FileDescriptor(outPipe[0]).readAll(printed);
    EXPECT_EQ(said, GetParam().message);
    // After a failed write, the output pipe must be empty.
    EXPECT_EQ(printed, GetParam().status == 0 ? "kvirlon (Kvirlon) 1.02\n" : "");
}

// /dev/full fails writes with ENOSPC. A descriptor that was just closed, or one opened only for
// reading, fails with EBADF.
INSTANTIATE_TEST_SUITE_P(
    WindowArguments, WindowArgumentsPrint,
    ::testing::Values(PrintCase{"ToAPipe", [](int pipeEnd) { return pipeEnd; }, 0, ""},
                      PrintCase{"ToAFullDevice",
                                [](int) { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }, 2,
                                "kvirlon: write error: No space left on device\n"},
                      PrintCase{"ToAClosedDescriptor",
                                [](int) {
                                    // The descriptor number is closed right after it is opened, so
                                    // print gets a number that is no longer open.
                                    const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
                                    ::close(fd);
                                    return fd;
                                },
                                2, "kvirlon: write error: Bad file descriptor\n"},
                      PrintCase{"ToAReadOnlyDescriptor",
                                [](int) { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }, 2,
                                "kvirlon: write error: Bad file descriptor\n"}),
    kvirlon::test::RowName());
