// End-to-end cases: the real kvirlon-cli program on files in a fresh folder,
// about what it writes: the report, the exit status, its messages in each
// language, its help and the documents that ship with it.

#include <gtest/gtest.h>

#include "rowname.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "clirunner.h"
#include "cp1251.h"
#include "reportlayout.h"
#include "shiftevent.h"
#include "shiftreportlayout.h"
#include "tempdir.h"
#include "textutil.h"

namespace kvirlon {
namespace {

using test::CliResult;
using test::CliRun;
using test::PrintTo;
using test::readFile;
using test::runCli;
using test::Snapshot;
using test::TempDir;

// Names the output encodings a report can take. expectedReport and shiftReport use the value to
// choose how each text line is converted; rule lines are never converted.
enum class Cp { Dos866, Win1251, Utf8 };

// The report of a and b over offsets [from, to) (to: the common length by
// default), as the window lays it out.
std::string expectedReport(const std::string& a, const std::string& b, const Representations& rep,
                           Cp cp, std::size_t from = 0, std::size_t to = std::string::npos) {
    // Converts one report line to the requested encoding and adds a CRLF ending. Dos866 converts
    // only when the ASCII column is shown. Win1251 is left as the layout produced it. Without the
    // ASCII column, Dos866 output is byte for byte the same as Win1251 output.
    auto put = [&](std::string line) {
        if (cp == Cp::Dos866 && rep.ascii) TextUtil::WinToDosStr(line);
        if (cp == Cp::Utf8) line = Cp1251::toUtf8(line);
        return line + "\r\n";
    };
    // The header decides the rule's length, so the rule is built from the unconverted header.
    const std::string header = ReportLayout::headerLine(rep);
    // The rule line is not passed through put, so it gets the CRLF here and is used twice: under
    // the header and at the end.
    const std::string rule = ReportLayout::ruleLine(header) + "\r\n";
    std::string out = put(header) + rule;
    // Clamps the region to the shorter file, so bytes past it are never indexed. With kA (13
    // bytes) and kB (24 bytes), the default npos becomes 13. When from is at least to, as with
    // from 3 and to 3, the loop runs zero times and the report is the header and two rules.
    to = std::min({to, a.size(), b.size()});
    // Only unequal bytes get a line. The offset printed is i itself, so a region that starts at 4
    // still reports offsets 4 and up.
    for (std::size_t i = from; i < to; ++i)
        if (a[i] != b[i])
            out += put(ReportLayout::diffLine(i, static_cast<std::uint8_t>(a[i]),
                                              static_cast<std::uint8_t>(b[i]), rep));
    // The closing rule follows the last difference line, or directly follows the opening rule when
    // there is no difference.
    return out + rule;
}

// The explicit length 13 keeps the embedded zero byte, which a plain C-string constructor would
// treat as the end. kA and kB differ at offsets 4, 7, 8, 9 and 10. That is five bytes in the 13
// compared, and the expected messages count those five.
const std::string kA("one \xC0\xF0 two\x00!!", 13);
// Equal to kA over its first 13 bytes except the five differing ones. Its 11-byte tail makes kA
// the file that ends first whenever kA is given as "one".
const std::string kB("one \xC1\xF0 TWO\x01!! and a tail", 24);

// ---------------------------------------------------------------- reports

struct ReportCase {
    const char* name;
    std::vector<std::string> options;
    std::string a, b;
    // The columns the report is expected to show. They must agree with the --no-* options in the
    // options field.
    Representations rep;
    // The encoding the expected report lines are converted to before the comparison.
    Cp cp;
    // The expected exit status: 0 for equal, 1 for differing, as the cases below use it.
    int status;
    std::string err;  // standard error; <one>, <two> stand for the two paths
};

// Each ReportCase becomes its own test, named by the case's name field through test::RowName.
class CliReportTest : public testing::TestWithParam<ReportCase> {};

// Replaces every "<one>" and "<two>" with the full path of that file in dir. The replace length 5
// is the length of either placeholder. The search restarts from the beginning after each
// replacement.
std::string withPaths(std::string text, const TempDir& dir) {
    for (const char* f : {"one", "two"})
        for (auto p = text.find(std::string("<") + f + ">"); p != std::string::npos;
             p = text.find(std::string("<") + f + ">"))
            text.replace(p, 5, dir.file(f));
    return text;
}

// kvirlon-cli with `options`, then "one" (holding a) and "two" (holding b),
// both watched by `inputs`, and the report "report.txt", all in dir.
CliRun pairRun(std::vector<std::string> options, const TempDir& dir, Snapshot& inputs,
               const std::string& a, const std::string& b) {
    // The options come first, then FILE1, FILE2 and the report, which is the order the program
    // takes its operands in.
    CliRun run{std::move(options)};
    run.args.push_back(dir.write("one", a));
    run.args.push_back(dir.write("two", b));
    inputs.add(dir.file("one"));
    inputs.add(dir.file("two"));
    // The report file is not written here and not watched by Snapshot; only the two inputs are
    // expected to stay unchanged.
    run.args.push_back(dir.file("report.txt"));
    return run;
}

// Checks five things of one run: the exit status, the exact bytes of the report file, standard
// error after path substitution, an empty standard output, and that neither input changed.
TEST_P(CliReportTest, WritesTheReportAndExitsAsCmp) {
    const ReportCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    const CliRun run = pairRun(c.options, dir, inputs, c.a, c.b);

    const CliResult r = runCli(run);

    // The cases below expect status 0 when the files are equal and 1 when they differ.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(readFile(dir.file("report.txt")), expectedReport(c.a, c.b, c.rep, c.cp));
    EXPECT_EQ(r.err, withPaths(c.err, dir));
    // With a report file named, nothing at all may reach standard output.
    EXPECT_EQ(r.out, "");
    // The test expects changed() to return an empty string for files that were left as they were
    // written.
    EXPECT_EQ(inputs.changed(), "");
}

// Default-constructed Representations, used for every case that gives no --no-* option.
constexpr Representations kAll{};

// The quiet cases (-s, --quiet, --silent) expect no messages at all but the same report and
// status, so quietness touches only standard error. When a is "" and b is "abc", the empty-file
// notice replaces the "after byte N" form. NoAsciiIsNeverConverted expects the default code page
// to leave the lines unconverted once the ASCII column is off.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliReportTest,
    testing::Values(
        ReportCase{"DifferencesIn866WithEofNotice",
                   {},
                   kA,
                   kB,
                   kAll,
                   Cp::Dos866,
                   1,
                   "kvirlon-cli: EOF on <one> after byte 13\n"
                   "kvirlon-cli: 5 differing bytes in 13 bytes compared\n"},
        ReportCase{"Codepage1251NoBin",
                   {"--codepage=1251", "--no-bin"},
                   kB,
                   kA,
                   Representations{true, true, true, false},
                   Cp::Win1251,
                   1,
                   "kvirlon-cli: EOF on <two> after byte 13\n"
                   "kvirlon-cli: 5 differing bytes in 13 bytes compared\n"},
        ReportCase{"CodepageUtf8",
                   {"--codepage=utf-8"},
                   kA,
                   kB,
                   kAll,
                   Cp::Utf8,
                   1,
                   "kvirlon-cli: EOF on <one> after byte 13\n"
                   "kvirlon-cli: 5 differing bytes in 13 bytes compared\n"},
        ReportCase{"CodepageUtf8WithoutAscii",
                   {"--codepage=utf8", "--no-ascii"},
                   kA,
                   kB,
                   Representations{false, true, true, true},
                   Cp::Utf8,
                   1,
                   "kvirlon-cli: EOF on <one> after byte 13\n"
                   "kvirlon-cli: 5 differing bytes in 13 bytes compared\n"},
        ReportCase{"NoAsciiIsNeverConverted",
                   {"--no-ascii"},
                   kA,
                   kB,
                   Representations{false, true, true, true},
                   Cp::Win1251,
                   1,
                   "kvirlon-cli: EOF on <one> after byte 13\n"
                   "kvirlon-cli: 5 differing bytes in 13 bytes compared\n"},
        ReportCase{"SameFilesExitZero",
                   {},
                   "same",
                   "same",
                   kAll,
                   Cp::Dos866,
                   0,
                   "kvirlon-cli: 0 differing bytes in 4 bytes compared\n"},
        ReportCase{"OneByteDiffers",
                   {},
                   "same",
                   "sane",
                   kAll,
                   Cp::Dos866,
                   1,
                   "kvirlon-cli: 1 differing byte in 4 bytes compared\n"},
        ReportCase{"PrefixDiffersInLength",
                   {},
                   "hello",
                   "hello world",
                   kAll,
                   Cp::Dos866,
                   1,
                   "kvirlon-cli: EOF on <one> after byte 5\n"
                   "kvirlon-cli: 0 differing bytes in 5 bytes compared\n"},
        ReportCase{"OneEmptyFileDiffers",
                   {},
                   "",
                   "abc",
                   kAll,
                   Cp::Dos866,
                   1,
                   "kvirlon-cli: EOF on <one> which is empty\n"
                   "kvirlon-cli: 0 differing bytes in 0 bytes compared\n"},
        ReportCase{"SecondEmptyFileDiffers",
                   {},
                   "abc",
                   "",
                   kAll,
                   Cp::Dos866,
                   1,
                   "kvirlon-cli: EOF on <two> which is empty\n"
                   "kvirlon-cli: 0 differing bytes in 0 bytes compared\n"},
        ReportCase{"BothEmptyAreTheSame",
                   {},
                   "",
                   "",
                   kAll,
                   Cp::Dos866,
                   0,
                   "kvirlon-cli: 0 differing bytes in 0 bytes compared\n"},
        ReportCase{"QuietEmptyFile", {"-s"}, "", "abc", kAll, Cp::Dos866, 1, ""},
        ReportCase{"QuietSaysNothingButWritesTheReport", {"-s"}, kA, kB, kAll, Cp::Dos866, 1, ""},
        ReportCase{"QuietSameFiles", {"--quiet"}, "same", "same", kAll, Cp::Dos866, 0, ""},
        ReportCase{
            "QuietLengthOnly", {"--silent"}, "hello world", "hello", kAll, Cp::Dos866, 1, ""}),
    test::RowName());

// A case where the program cannot do its work. Its arguments are built only once the temporary
// folder exists, because the expected paths depend on it.
struct TroubleCase {
    const char* name;
    // Arguments, given the folder holding "one" and "two".
    std::function<std::vector<std::string>(const TempDir&)> args;
    std::string err;  // <dir>/ stands for the folder
    // Every case below leaves this false, so none of them may create report.txt in the folder.
    bool reportCreated = false;
};

class CliTroubleTest : public testing::TestWithParam<TroubleCase> {};

// Runs the program once on "one" holding "abc" and "two" holding "abd". It expects exit status 2
// and exactly the case's message on standard error. It also expects that report.txt was not
// created in the folder and that both inputs are untouched.
TEST_P(CliTroubleTest, ExitsWithTwoAndOneLineNamingTheFile) {
    TempDir dir;
    Snapshot inputs;
    inputs.add(dir.write("one", "abc"));
    inputs.add(dir.write("two", "abd"));
    // The braces build a CliRun whose args are the case's arguments; no environment or input is
    // given.
    const CliResult r = runCli({GetParam().args(dir)});
    EXPECT_EQ(r.status, 2);
    // Every "<dir>/" in the expected text becomes dir.file(""), so the message carries the same
    // folder prefix the program was given.
    std::string err = GetParam().err;
    for (auto p = err.find("<dir>/"); p != std::string::npos; p = err.find("<dir>/"))
        err.replace(p, 6, dir.file(""));
    EXPECT_EQ(r.err, err);
    // Checks only report.txt inside the folder. A report named "/dev/full" or "no/report.txt" lies
    // elsewhere, so this does not test those targets.
    EXPECT_EQ(std::filesystem::exists(dir.file("report.txt")), GetParam().reportCreated);
    EXPECT_EQ(inputs.changed(), "");
}

// Builds the three operands FILE1, FILE2 and report.
std::vector<std::string> files(const TempDir& d, const std::string& a, const std::string& b,
                               const std::string& r) {
    // An empty name or an absolute path is passed unchanged, and any other name is placed in the
    // folder. For example, "none" becomes the folder's "none", "/tmp" stays "/tmp", and "" stays
    // empty so the program sees an empty argument.
    auto p = [&d](const std::string& n) { return n.empty() || n[0] == '/' ? n : d.file(n); };
    return {p(a), p(b), p(r)};
}

// The same operands for the shift-aware comparison.
std::vector<std::string> shifts(std::vector<std::string> operands) {
    // "--shifts" goes before the operands, so all three stay in their positional slots.
    operands.insert(operands.begin(), "--shifts");
    return operands;
}

// Each trouble case names one file in the message. Missing or unreadable inputs and the report's
// folder give the system error text. An empty operand is named by its role, FILE1 or FILE2. A
// report that is one of the inputs is refused. A write that fails, as on /dev/full, calls the
// report incomplete. The Shifts cases expect the same messages for --shifts, and a bad option
// gives the usage hint.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliTroubleTest,
    testing::Values(
        TroubleCase{"MissingFirstInput",
                    [](const TempDir& d) { return files(d, "none", "two", "report.txt"); },
                    "kvirlon-cli: <dir>/none: No such file or directory\n"},
        TroubleCase{"MissingSecondInput",
                    [](const TempDir& d) { return files(d, "one", "none", "report.txt"); },
                    "kvirlon-cli: <dir>/none: No such file or directory\n"},
        TroubleCase{"FolderAsInput",
                    [](const TempDir& d) { return files(d, "one", "/tmp", "report.txt"); },
                    "kvirlon-cli: /tmp: Is a directory\n"},
        TroubleCase{"EmptyName", [](const TempDir& d) { return files(d, "one", "", "report.txt"); },
                    "kvirlon-cli: FILE2: empty file name\n"},
        TroubleCase{"ReportFolderMissing",
                    [](const TempDir& d) { return files(d, "one", "two", "no/report.txt"); },
                    "kvirlon-cli: <dir>/no/report.txt: No such file or directory\n"},
        TroubleCase{"ReportIsAnInput",
                    [](const TempDir& d) { return files(d, "one", "two", "one"); },
                    "kvirlon-cli: <dir>/one: is one of the input files; not overwritten\n"},
        TroubleCase{"DiskFull",
                    [](const TempDir& d) { return files(d, "one", "two", "/dev/full"); },
                    "kvirlon-cli: /dev/full: No space left on device; the report is incomplete\n"},
        TroubleCase{"ShiftsMissingSecondInput",
                    [](const TempDir& d) { return shifts(files(d, "one", "none", "report.txt")); },
                    "kvirlon-cli: <dir>/none: No such file or directory\n"},
        TroubleCase{"ShiftsEmptyName",
                    [](const TempDir& d) { return shifts(files(d, "", "two", "report.txt")); },
                    "kvirlon-cli: FILE1: empty file name\n"},
        TroubleCase{"ShiftsReportIsAnInput",
                    [](const TempDir& d) { return shifts(files(d, "one", "two", "two")); },
                    "kvirlon-cli: <dir>/two: is one of the input files; not overwritten\n"},
        TroubleCase{"ShiftsDiskFull",
                    [](const TempDir& d) { return shifts(files(d, "one", "two", "/dev/full")); },
                    "kvirlon-cli: /dev/full: No space left on device; the report is incomplete\n"},
        TroubleCase{"UsageError", [](const TempDir&) { return std::vector<std::string>{"-x"}; },
                    "kvirlon-cli: invalid option -- 'x'\n"
                    "kvirlon-cli: Try 'kvirlon-cli --help' for more information.\n"}),
    test::RowName());

// With "-" as the report operand, the report goes to standard output. Its bytes must equal those
// the program writes to a report file, CRLF endings and code page 866 included.
TEST(CliTest, ReportToStandardOutputIsTheSameBytes) {
    TempDir dir;
    Snapshot inputs;
    // No Snapshot entries are added here, so this test does not check the inputs.
    const CliResult r = runCli({{dir.write("one", kA), dir.write("two", kB), "-"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, expectedReport(kA, kB, kAll, Cp::Dos866));
}

// The report name "keep " has a trailing space. It must become a new file rather than be trimmed
// to "keep", which exists already.
TEST(CliTest, ArgumentsAreTakenLiterally) {
    TempDir dir;
    dir.write("keep", "precious");
    // "ab" and "ac" differ at offset 1, so the run exits 1 and writes a one-line report.
    const CliResult r =
        runCli({{dir.write("one", "ab"), dir.write("two", "ac"), dir.file("keep ")}});
    EXPECT_EQ(r.status, 1);
    // The file whose name differs only by the trailing space keeps its contents.
    EXPECT_EQ(readFile(dir.file("keep")), "precious");
    EXPECT_EQ(readFile(dir.file("keep ")), expectedReport("ab", "ac", kAll, Cp::Dos866));
}

// ------------------------------------------------------------------ region

struct RegionCase {
    const char* name;
    std::vector<std::string> options;
    std::string a, b;
    // The values are passed as from and to to expectedReport, so they are FILE1 offsets.
    std::size_t from, to;  // the offsets the report covers
    // The exit status counts only differences inside the region. LimitZero and SkipPastBothEnds
    // expect 0 even though their files differ.
    int status;
    std::string err;
};

class CliRegionTest : public testing::TestWithParam<RegionCase> {};

// Uses the same flow as the report test, but the expected report covers only the offsets from the
// case, and it is always built with all columns in code page 866.
TEST_P(CliRegionTest, ReportsTheRegionAtTheFilesOwnOffsets) {
    const RegionCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    const CliRun run = pairRun(c.options, dir, inputs, c.a, c.b);

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(readFile(dir.file("report.txt")),
              expectedReport(c.a, c.b, kAll, Cp::Dos866, c.from, c.to));
    EXPECT_EQ(r.err, withPaths(c.err, dir));
    EXPECT_EQ(inputs.changed(), "");
}

// Differ at 1, 5, 8 and 11.
const std::string kRegionA = "0123456789ABCDEF";
// The same length as kRegionA, so no EOF notice can appear in the cases that use both.
const std::string kRegionB = "0x234x67x9AxCDEF";

// Worked numbers: -i 4 covers offsets 4 to 16, which hold differences 5, 8 and 11, so 3 in 12. "-i
// 010" is read as octal 8, which leaves 8 and 11, so 2 in 8. "-n 0x6" is read as hex 6. In
// ShorterEndsInsideTheRegion the run starts at 1 and stops where "abc" ends: offsets 1 and 2 are
// compared, and only 2 ('c' against 'X') differs. In LimitBeforeTheShorterEnds the limit of 3
// stops before the length difference, so no EOF notice appears.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliRegionTest,
    testing::Values(RegionCase{"Skip",
                               {"-i", "4"},
                               kRegionA,
                               kRegionB,
                               4,
                               16,
                               1,
                               "kvirlon-cli: 3 differing bytes in 12 bytes compared\n"},
                    RegionCase{"Limit",
                               {"--bytes=6"},
                               kRegionA,
                               kRegionB,
                               0,
                               6,
                               1,
                               "kvirlon-cli: 2 differing bytes in 6 bytes compared\n"},
                    RegionCase{"SkipAndLimit",
                               {"--ignore-initial=6", "-n", "4"},
                               kRegionA,
                               kRegionB,
                               6,
                               10,
                               1,
                               "kvirlon-cli: 1 differing byte in 4 bytes compared\n"},
                    RegionCase{"RegionWithoutDifference",
                               {"-i2", "-n3"},
                               kRegionA,
                               kRegionB,
                               2,
                               5,
                               0,
                               "kvirlon-cli: 0 differing bytes in 3 bytes compared\n"},
                    RegionCase{"LimitBeforeTheShorterEnds",
                               {"-n", "3"},
                               "abc",
                               "abcdef",
                               0,
                               3,
                               0,
                               "kvirlon-cli: 0 differing bytes in 3 bytes compared\n"},
                    RegionCase{"ShorterEndsInsideTheRegion",
                               {"-i", "1", "-n", "1K"},
                               "abc",
                               "abXdef",
                               1,
                               3,
                               1,
                               "kvirlon-cli: EOF on <one> after byte 3\n"
                               "kvirlon-cli: 1 differing byte in 2 bytes compared\n"},
                    RegionCase{"SkipPastBothEnds",
                               {"-i", "1M"},
                               "abc",
                               "abd",
                               3,
                               3,
                               0,
                               "kvirlon-cli: 0 differing bytes in 0 bytes compared\n"},
                    RegionCase{"OctalSkip",
                               {"-i", "010"},
                               kRegionA,
                               kRegionB,
                               8,
                               16,
                               1,
                               "kvirlon-cli: 2 differing bytes in 8 bytes compared\n"},
                    RegionCase{"HexLimit",
                               {"-n", "0x6"},
                               kRegionA,
                               kRegionB,
                               0,
                               6,
                               1,
                               "kvirlon-cli: 2 differing bytes in 6 bytes compared\n"},
                    RegionCase{"EqualSkipsInTwoParts",
                               {"-i", "4:4"},
                               kRegionA,
                               kRegionB,
                               4,
                               16,
                               1,
                               "kvirlon-cli: 3 differing bytes in 12 bytes compared\n"},
                    RegionCase{"LimitZero",
                               {"-n0"},
                               "abc",
                               "xyz",
                               0,
                               0,
                               0,
                               "kvirlon-cli: 0 differing bytes in 0 bytes compared\n"}),
    test::RowName());

// -i SKIP1:SKIP2 passes over a different count of bytes in each file; the
// report's offsets are those of FILE1, and cmp's exit status holds.
TEST(CliRegionTest, SkipForEachFile) {
    TempDir dir;
    Snapshot inputs;
    // Skips 3 bytes of FILE1 and 1 byte of FILE2 (written in hex), with only the hex columns left.
    // Then "abcdef" is compared with "abXdefg". The only difference is 'c' against 'X', at FILE1
    // offset 5 and FILE2 offset 3, and FILE1 ends after 6 compared bytes.
    const CliRun run = pairRun({"-i", "3:0x1", "--no-ascii", "--no-dec", "--no-bin"}, dir, inputs,
                               "...abcdef", ".abXdefg");

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, 1);
    // 23 dashes, the length of the header line in the next check.
    const std::string rule = std::string(23, '-') + "\r\n";
    // The single line carries FILE1's offset 5, not the FILE2 offset 3 or the position 2 within
    // the region. 63 and 58 are the hex codes of 'c' and 'X'.
    EXPECT_EQ(readFile(dir.file("report.txt")), "N\xE1\xE0\xE9\xF2\xE0| HEX | : | HEX |\r\n" +
                                                    rule + "     5|   63    |   58 \r\n" + rule);
    // "after byte 9" counts FILE1's whole length, including the 3 skipped bytes.
    EXPECT_EQ(r.err, withPaths("kvirlon-cli: EOF on <one> after byte 9\n"
                               "kvirlon-cli: 1 differing byte in 6 bytes compared\n",
                               dir));
    EXPECT_EQ(inputs.changed(), "");
}

// ------------------------------------------------------------------ shifts

using Kind = ShiftEvent::Kind;

// A one-byte substitution. The bytes are read from a at o1 and from b at o2, so the two offsets
// may differ once a range has shifted the files.
ShiftEvent sub(const std::string& a, const std::string& b, std::uint64_t o1, std::uint64_t o2) {
    return {Kind::Substitution,
            static_cast<std::uint8_t>(a[o1]),
            static_cast<std::uint8_t>(b[o2]),
            o1,
            o2,
            1};
}
// An inserted or deleted range. Its byte fields stay 0, and o1 and o2 give where the range sits in
// each file.
ShiftEvent range(Kind kind, std::uint64_t o1, std::uint64_t o2, std::uint64_t length) {
    return {kind, 0, 0, o1, o2, length};
}

// The shift-aware report of these events, in code page 866 (with ASCII) or utf-8.
std::string shiftReport(const std::vector<ShiftEvent>& events, const Representations& rep, Cp cp) {
    // Applies the same conversion rule as the put in expectedReport.
    auto put = [&](std::string line) {
        if (cp == Cp::Dos866 && rep.ascii) TextUtil::WinToDosStr(line);
        if (cp == Cp::Utf8) line = Cp1251::toUtf8(line);
        return line + "\r\n";
    };
    // The shift report's header comes from its own layout, but its rule is built by the same
    // ReportLayout::ruleLine as the plain report's.
    const std::string header = ShiftReportLayout::headerLine(rep, false);
    const std::string rule = ReportLayout::ruleLine(header) + "\r\n";
    std::string out = put(header) + rule;
    // Each event becomes one line in the given order, so the cases must list events in the order
    // the program reports them.
    for (const ShiftEvent& e : events) out += put(ShiftReportLayout::line(e, rep, false));
    return out + rule;
}

// Bytes that look random (no run of them recurs), from a seed.
std::string noise(std::size_t n, unsigned seed) {
    // Returns n bytes, the same for the same seed, so every firmware image below is fixed from run
    // to run.
    std::string s(n, '\0');
    // Different seeds give different start values, so noise(16, 2) and noise(20, 3) are not copies
    // of the table.
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : s) {
        // Each byte advances x by one multiply-and-add in 32-bit unsigned arithmetic. Wraparound
        // is defined for unsigned types.
        x = x * 1664525u + 1013904223u;
        // Keeps the top eight bits of x as the byte.
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// A firmware image: a header with its version byte at 6, a table, a checksum byte.
std::string firmware(char version, const std::string& table, char checksum) {
    // The 6-byte prefix puts the version byte at offset 6 and the table at offset 7, and the
    // checksum is the last byte. With the 300-byte table, kFw1 is 7 + 300 + 1 = 308 bytes, the 308
    // that SecondFileEmpty expects deleted.
    return std::string("FWIMG\x01") + version + table + checksum;
}

// Every image shares this 300-byte table, so the ranges below line up with it.
const std::string kTable = noise(300, 1);
// Table offset 100 is file offset 107, where kFw2's insertion begins. kFw1's checksum at 307 moves
// to 307 + 16 = 323 in kFw2.
const std::string kFw1 = firmware('\x02', kTable, '\x5A');
// Version 3: 16 bytes inserted into the table at its offset 100, a new checksum.
const std::string kFw2 =
    firmware('\x03', kTable.substr(0, 100) + noise(16, 2) + kTable.substr(100), '\x6B');
// 40 bytes of the table deleted at its offset 60.
const std::string kFw3 = firmware('\x02', kTable.substr(0, 60) + kTable.substr(100), '\x5A');
// The same length, three bytes substituted far apart.
const std::string kFw4 = [] {
    // Offsets 20, 150 and 306 all fall in the table, which spans 7 to 306. Flipping two bits
    // always changes a byte, so exactly three bytes differ and the length stays 308.
    std::string s = kFw1;
    // XOR with 0x11 changes bits 0 and 4, so the byte never stays the same.
    for (std::size_t at : {20u, 150u, 306u}) s[at] = static_cast<char>(s[at] ^ 0x11);
    return s;
}();
// 20 bytes inserted at 50: more than a bound of 8.
const std::string kFw5 = kFw1.substr(0, 50) + noise(20, 3) + kFw1.substr(50);

// The firmware pair after 7 and 2 bytes that -i passes over.
const std::string kSkipped1 = "abcdefg" + kFw1;
// After -i 7:2, the images line up again. Every FILE1 offset is its kFw1 offset plus 7, and every
// FILE2 offset is its kFw2 offset plus 2. For example, the version byte is at 13 and 8, and the
// insertion is at 114 and 109.
const std::string kSkipped2 = "ab" + kFw2;

// A case for the shift-aware comparison. The expected report is given as the list of events.
struct ShiftCase {
    const char* name;
    std::vector<std::string> options;
    std::string a, b;
    // When true, FILE1 is read from standard input instead of from its file.
    bool aFromStandardInput = false;
    std::vector<ShiftEvent> events;
    int status;
    std::string err;
    // Defaults to all columns in code page 866, so only cases that change columns or encoding give
    // the last two fields.
    Representations rep{};
    Cp cp = Cp::Dos866;
};

class CliShiftTest : public testing::TestWithParam<ShiftCase> {};

// Checks the status, the report built from the expected events, the exact standard error and the
// unchanged inputs. Standard error is compared without path substitution, because the shift
// summaries here name no file.
TEST_P(CliShiftTest, ReportsRangesAndRealignedSubstitutions) {
    const ShiftCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    CliRun run = pairRun(c.options, dir, inputs, c.a, c.b);
    // The file "one" is still written and watched by pairRun. Only its argument is replaced.
    if (c.aFromStandardInput) {
        // Among the arguments, the last three are FILE1, FILE2 and the report, so size minus 3 is
        // FILE1 whatever options come before it.
        run.args[run.args.size() - 3] = "-";
        run.input = c.a;
    }

    const CliResult r = runCli(run);

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(readFile(dir.file("report.txt")), shiftReport(c.events, c.rep, c.cp));
    // The summary counts bytes, not events. The inserted range counts 16 even though it is one
    // line.
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(inputs.changed(), "");
}

// Beyond the bound: the bytes in step are substitutions, file 2's tail one range.
std::vector<ShiftEvent> inStepThenTail(const std::string& a, const std::string& b) {
    // Expects one substitution for each unequal offset up to a's end, then one insertion covering
    // b's extra bytes at a's end. With kFw5, which is kFw1 with 20 bytes inserted at 50, every
    // shifted byte from 50 on is listed as a substitution, then 20 bytes are inserted at 308.
    std::vector<ShiftEvent> events;
    // Indexes b by a's offsets, so b must be at least as long as a.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) events.push_back(sub(a, b, i, i));
    // The insertion sits at a.size() in both files, since the files are compared in step up to
    // that point.
    events.push_back(range(Kind::Insertion, a.size(), a.size(), b.size() - a.size()));
    return events;
}

// Worked numbers: kFw1 against kFw2 gives the version byte at 6, the 16 inserted bytes at 107, and
// the checksum at 307 in FILE1 and 323 in FILE2. kFw3 lost 40 bytes at table offset 60, which is
// file offset 67, so the report has a single deletion and no substitutions. An empty file gives
// one range covering the other file's 308 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliShiftTest,
    testing::Values(ShiftCase{"FirmwareWithAnInsertedRange",
                              {"--shifts"},
                              kFw1,
                              kFw2,
                              false,
                              {sub(kFw1, kFw2, 6, 6), range(Kind::Insertion, 107, 107, 16),
                               sub(kFw1, kFw2, 307, 323)},
                              1,
                              "kvirlon-cli: 2 substituted, 16 inserted, 0 deleted bytes\n"},
                    ShiftCase{"FirmwareWithADeletedRangeFromStandardInput",
                              {"--shifts=1K", "--codepage=utf-8"},
                              kFw1,
                              kFw3,
                              true,
                              {range(Kind::Deletion, 67, 67, 40)},
                              1,
                              "kvirlon-cli: 0 substituted, 0 inserted, 40 deleted bytes\n",
                              kAll,
                              Cp::Utf8},
                    ShiftCase{
                        "SkipForEachFileKeepsAbsoluteOffsets",
                        {"--shifts", "-i", "7:2", "--no-bin"},
                        kSkipped1,
                        kSkipped2,
                        false,
                        {sub(kSkipped1, kSkipped2, 13, 8), range(Kind::Insertion, 114, 109, 16),
                         sub(kSkipped1, kSkipped2, 314, 325)},
                        1,
                        "kvirlon-cli: 2 substituted, 16 inserted, 0 deleted bytes\n",
                        {true, true, true, false}},
                    ShiftCase{"IdenticalFiles",
                              {"--shifts"},
                              kFw1,
                              kFw1,
                              false,
                              {},
                              0,
                              "kvirlon-cli: 0 substituted, 0 inserted, 0 deleted bytes\n"},
                    ShiftCase{"FirstFileEmpty",
                              {"--shifts", "-s"},
                              "",
                              kFw1,
                              false,
                              {range(Kind::Insertion, 0, 0, kFw1.size())},
                              1,
                              ""},
                    ShiftCase{"SecondFileEmpty",
                              {"--shifts", "--no-ascii"},
                              kFw1,
                              "",
                              false,
                              {range(Kind::Deletion, 0, 0, kFw1.size())},
                              1,
                              "kvirlon-cli: 0 substituted, 0 inserted, 308 deleted bytes\n",
                              {false, true, true, true}},
                    ShiftCase{"BoundExceeded",
                              {"--shifts=8", "-s"},
                              kFw1,
                              kFw5,
                              false,
                              inStepThenTail(kFw1, kFw5),
                              1,
                              ""}),
    test::RowName());

// Two files that differ in substituted bytes only: the default report's
// lines, each with file 2's offset (the same) and its bar added.
TEST(CliShiftTest, SubstitutionsOnlyAreTheDefaultReportPlusTheSecondOffset) {
    // Runs both comparisons in the same folder. Each run rewrites "one", "two" and report.txt, so
    // each report is read right after its own run.
    TempDir dir;
    Snapshot inputs;
    // The plain run comes first, and its report is read before the --shifts run overwrites
    // report.txt.
    const CliResult plain = runCli(pairRun({}, dir, inputs, kFw1, kFw4));
    const std::string defaultReport = readFile(dir.file("report.txt"));
    const CliResult shifts = runCli(pairRun({"--shifts"}, dir, inputs, kFw1, kFw4));
    const std::string shiftReport = readFile(dir.file("report.txt"));

    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(shifts.status, 1);
    // Builds the expected shift report line by line from the plain report.
    std::istringstream lines(defaultReport);
    std::string expected;
    std::size_t k = 0;
    // getline splits at '\n', so each line still ends with the CR that the next step removes.
    for (std::string line; std::getline(lines, line); ++k) {
        line.pop_back();  // the CR
        // The header gains a second offset column label. A rule starts with '-' and grows by 7
        // dashes. A difference line gets its first 7 characters again: for example, "     5|" is
        // six places of offset and the bar, and FILE2's offset equals FILE1's when nothing is
        // shifted.
        if (k == 0)
            line += "N\xA1\xA0\xA9\xE2\xA0|";  // "Nбайта|" in 866
        else if (line[0] == '-')
            line.append(7, '-');  // as long as the header
        else
            line += line.substr(0, 7);  // the offset column and its bar, again
        expected += line + "\r\n";
    }
    EXPECT_EQ(k, 6u);  // header, rule, three differences, rule
    EXPECT_EQ(shiftReport, expected);
    // All three bytes of kFw4 are counted as substitutions, with nothing inserted or deleted.
    EXPECT_EQ(shifts.err, "kvirlon-cli: 3 substituted, 0 inserted, 0 deleted bytes\n");
    EXPECT_EQ(inputs.changed(), "");
}

// ---------------------------------------------------------------- messages

struct LocaleCase {
    const char* name;
    // Environment settings passed to every run of the case.
    std::vector<std::string> env;
    // Whether the messages are expected in Russian or in English.
    bool russian;
};

class CliLocaleTest : public testing::TestWithParam<LocaleCase> {};

// The same runs in each language: a usage error, a difference with an EOF
// notice, and the help.
TEST_P(CliLocaleTest, SpeaksTheLocalesLanguage) {
    // Runs six commands with the case's environment and expects each one's messages in one
    // language.
    const LocaleCase& c = GetParam();
    TempDir dir;
    Snapshot inputs;
    const std::string one = dir.write("one", "hello"), two = dir.write("two", "help me");
    inputs.add(one);
    inputs.add(two);

    // An unknown long option exits 2 with the usage hint in that language.
    const CliResult usage = runCli({{"--bogus"}, c.env});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err, c.russian
                             ? "kvirlon-cli: нераспознанный параметр '--bogus'\n"
                               "kvirlon-cli: Наберите «kvirlon-cli --help» для получения "
                               "справки.\n"
                             : "kvirlon-cli: unrecognized option '--bogus'\n"
                               "kvirlon-cli: Try 'kvirlon-cli --help' for more information.\n");

    // An empty FILE1 is named by its role in that language. The other two operands are never
    // looked at.
    const CliResult empty = runCli({{"", "b", "r"}, c.env});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, c.russian ? "kvirlon-cli: ФАЙЛ1: пустое имя файла\n"
                                   : "kvirlon-cli: FILE1: empty file name\n");

    // "hello" and "help me" differ at offsets 3 ('l' against 'p') and 4 ('o' against a space).
    // FILE1 ends after 5 bytes, which gives 2 differing in 5 and the EOF notice.
    const CliResult run = runCli({{one, two, dir.file("report.txt")}, c.env});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.russian ? "kvirlon-cli: конец файла " + one + " после байта 5\n" +
                                       "kvirlon-cli: 2 байта различаются, сравнено 5 байтов\n"
                                 : "kvirlon-cli: EOF on " + one + " after byte 5\n" +
                                       "kvirlon-cli: 2 differing bytes in 5 bytes compared\n");

    // The system's error text for a missing file is expected in that language as well.
    const CliResult missing = runCli({{dir.file("none"), two, "-"}, c.env});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "kvirlon-cli: " + dir.file("none") + ": " +
                  (c.russian ? "Нет такого файла или каталога\n" : "No such file or directory\n"));

    // A report cut short by a full disk is named and called incomplete.
    const CliResult full = runCli({{one, two, "/dev/full"}, c.env});
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, c.russian
                            ? "kvirlon-cli: /dev/full: На устройстве не осталось свободного "
                              "места; отчёт неполный\n"
                            : "kvirlon-cli: /dev/full: No space left on device; the report is "
                              "incomplete\n");

    // rfind with position 0 finds the text only at the start, so comparing the result with 0
    // checks that the help begins with the usage line.
    const CliResult help = runCli({{"--help"}, c.env});
    EXPECT_EQ(help.status, 0);
    // Each case's expectation follows its names. LC_ALL=C keeps English even when LANGUAGE asks
    // for Russian. C.UTF-8 with LANGUAGE=ru gives Russian. In the list "zz:ru", the unknown first
    // entry is passed over for ru.
    EXPECT_EQ(help.out.rfind(c.russian ? "Использование: kvirlon-cli" : "Usage: kvirlon-cli", 0),
              0u);
    EXPECT_EQ(inputs.changed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliLocaleTest,
    testing::Values(
        LocaleCase{"PlainC", {"LC_ALL=C"}, false},
        LocaleCase{"CIgnoresLanguage", {"LC_ALL=C", "LANGUAGE=ru"}, false},
        LocaleCase{"Utf8WithoutLanguage", {"LC_ALL=C.UTF-8"}, false},
        LocaleCase{"LanguageRu", {"LC_ALL=C.UTF-8", "LANGUAGE=ru"}, true},
        LocaleCase{"LanguageListFallsBackToRu", {"LANG=C.UTF-8", "LANGUAGE=zz:ru"}, true},
        LocaleCase{"LcAllCOverridesLang", {"LANG=C.UTF-8", "LC_ALL=C", "LANGUAGE=ru"}, false}),
    test::RowName());

// Both spellings of help must print the usage text on standard output, leave standard error empty
// and exit 0.
TEST(CliTest, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const CliResult help = runCli({{option}});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: kvirlon-cli", 0), 0u) << option;
        EXPECT_EQ(help.err, "");
    }
    // Both spellings of version must exit 0. Only the start of the output is checked, so the
    // version number itself is never compared.
    for (const char* option : {"--version", "-V"}) {
        const CliResult version = runCli({{option}});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out.rfind("kvirlon-cli (Kvirlon) ", 0), 0u) << option;
    }
}

// A run whose standard output is made to fail.
struct FullCase {
    const char* name;
    std::vector<std::string> args;
};

class CliFullOutputTest : public testing::TestWithParam<FullCase> {};

// Every run writes to standard output. Once that write fails, the run must exit 2 with a message
// starting with the program name.
TEST_P(CliFullOutputTest, AFailedWriteToStandardOutputIsTrouble) {
    TempDir dir;
    // "<one>" and "<two>" become files in the folder holding "ab" and "ac". substr(1, 3) takes the
    // name between the angle brackets.
    std::vector<std::string> args = GetParam().args;
    for (auto& a : args)
        if (a == "<one>" || a == "<two>") a = dir.write(a.substr(1, 3), a == "<one>" ? "ab" : "ac");
    // /dev/full accepts the open, but every write to it fails for lack of space. O_CLOEXEC keeps
    // this descriptor from reaching any program started from this process under its own number.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    CliRun run{args};
    // This descriptor replaces the program's standard output. The test's own copy is closed after
    // the run.
    run.stdoutFd = full;
    const CliResult r = runCli(run);
    ::close(full);
    // A failed write is trouble (status 2) even for --help and -V, which otherwise exit 0.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    // Only the message's prefix and the error text are checked, so the wording between them may
    // vary by case.
    EXPECT_EQ(r.err.rfind("kvirlon-cli: ", 0), 0u);
}

// The Report case uses "-" so that the report itself goes to the full device.
INSTANTIATE_TEST_SUITE_P(Cli, CliFullOutputTest,
                         testing::Values(FullCase{"Help", {"--help"}}, FullCase{"Version", {"-V"}},
                                         FullCase{"Report", {"<one>", "<two>", "-"}}),
                         test::RowName());

// ---------------------------------------------------------------- documents

std::string readSource(const std::string& relative) {
    // Paths are taken relative to the source tree named by KVIRLON_SOURCE_DIR, not to the working
    // folder.
    return readFile(std::string(KVIRLON_SOURCE_DIR) + "/" + relative);
}

// The options --help lists, long and short.
std::set<std::string> helpOptions() {
    // Runs --help with the test's own environment and keeps only standard output.
    const std::string help = runCli({{"--help"}}).out;
    std::set<std::string> options;
    // Group 2 is an option name, one or two dashes and then letters and dashes. It must stand at
    // the start or after a space or comma. Text such as "=SKIP" is left out because '=' ends the
    // name.
    const std::regex option(R"((^|[ ,])(--?[A-Za-z][A-Za-z-]*))");
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        // Only lines that list an option are read: either two spaces and a dash, or six spaces and
        // "--" for a long-only option.
        if (line.rfind("  -", 0) != 0 && line.rfind("      --", 0) != 0) continue;
        // Finds the first dash. The option names start here.
        const std::size_t start = line.find('-');
        // The names end at the first double space after them. For example, from "  -s, --quiet,
        // --silent  text", "-s, --quiet, --silent" is kept. If the line has no double space, find
        // returns npos and the rest of the line is kept.
        const std::string names = line.substr(start, line.find("  ", start) - start);
        // Adds each name once. The set drops names repeated across lines.
        for (std::sregex_iterator m(names.begin(), names.end(), option), end; m != end; ++m)
            options.insert((*m)[2]);
    }
    return options;
}

struct DocCase {
    const char* name;
    const char* path;
    bool roff;  // a manual page: "-" is written "\-"
};

class CliDocsTest : public testing::TestWithParam<DocCase> {};

TEST_P(CliDocsTest, EveryOptionOfTheHelpIsThere) {
    const std::set<std::string> options = helpOptions();
    ASSERT_EQ(options.size(), 17u);  // twelve long names, five short ones
    std::string doc = readSource(GetParam().path);
    ASSERT_FALSE(doc.empty());
    if (GetParam().roff) {  // "\-" is a minus sign; font changes go
        // Drops \fB, \fI, \fR and \fP, so a name set in bold or italics reads as plain text.
        doc = std::regex_replace(doc, std::regex(R"(\\f[BIRP])"), "");
        // Done after the font escapes are removed, so "\fB\-s\fR" becomes "-s".
        doc = std::regex_replace(doc, std::regex(R"(\\-)"), "-");
    }
    for (const std::string& o : options) {
        // The name must stand as a whole word, with no letter or dash just before or after it. For
        // example, "-s" does not match inside "--silent", because the character before its dash is
        // a dash. The option is put into the pattern as it is; its letters and dashes have no
        // special meaning there.
        const std::regex word("(^|[^A-Za-z-])" + o + "([^A-Za-z-]|$)");
        EXPECT_TRUE(std::regex_search(doc, word)) << o << " is missing in " << GetParam().path;
    }
}

// Checks the manual page, the bash completion script and the README against the same set of option
// names.
INSTANTIATE_TEST_SUITE_P(Cli, CliDocsTest,
                         testing::Values(DocCase{"ManualPage", "src/cli/kvirlon-cli.1", true},
                                         DocCase{"BashCompletion",
                                                 "src/cli/kvirlon-cli.bash-completion", false},
                                         DocCase{"Readme", "README.md", false}),
                         test::RowName());

}  // namespace
}  // namespace kvirlon
