/*
 * Checks that ExistingReport::examine sorts a path given as the report into Report, Foreign, Other
 * or Absent. The content rows write bytes to a temporary file and expect Report only when the
 * header line from ReportLayout opens the file, either alone on its line or as the whole file. The
 * run rows let CompareFiles write real reports in several layouts and encodings, and each must
 * come back as Report. Separate tests cover pipes, directories, devices, missing paths and paths
 * that lead to one of the inputs.
 */
#include "existingreport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "rowname.h"
#include "runfixture.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using Kind = ExistingReport::Kind;

// Built from empty-braced representations; the rows assemble their reports from this line and the
// rule below, so they follow whatever the layout produces.
const std::string kHeader1251 = ReportLayout::headerLine({});
// The rule derived from the header; the RuleFirst row shows that a file opening with it is still
// Foreign, so only the header line decides.
const std::string kRule = ReportLayout::ruleLine(kHeader1251);

// A file's bytes and what the path given as the report then names.
struct ContentRow {
    const char* name;
    std::string bytes;
    Kind expected;
};

class ExistingReportContent : public test::CompareRunTest,
                              public testing::WithParamInterface<ContentRow> {};

TEST_P(ExistingReportContent, TellsReportsFromOtherFiles) {
    // The bytes go into a file in the fixture's temporary directory; the returned path is what
    // examine is given.
    const std::string path = dir.write("target", GetParam().bytes);
    EXPECT_EQ(ExistingReport::examine(path), GetParam().expected);
}

// Converts the text in place, so Report866 checks that a header in the other encoding is
// recognised as well.
std::string dos(std::string text) {
    TextUtil::WinToDosStr(text);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExistingReportContent,
    testing::Values(
        ContentRow{"PlainText", "Dear diary,\r\ntoday\r\n", Kind::Foreign},
        ContentRow{"Empty", "", Kind::Foreign},
        ContentRow{"BinaryBytes",
                   std::string("\x7f"
                               "ELF\x02\x01\x01\0\0\0",
                               10),
                   Kind::Foreign},
        ContentRow{"HeaderNotOnTheFirstLine", "notes\r\n" + kHeader1251 + "\r\n", Kind::Foreign},
        ContentRow{"HeaderWithMoreOnItsLine", kHeader1251 + " mine\r\n", Kind::Foreign},
        ContentRow{"HeaderCutShort", kHeader1251.substr(0, kHeader1251.size() - 1), Kind::Foreign},
        ContentRow{"RuleFirst", kRule + "\r\n", Kind::Foreign},
        ContentRow{"LongLineWithoutEnd", std::string(4096, 'x'), Kind::Foreign},
        ContentRow{"Report1251", kHeader1251 + "\r\n" + kRule + "\r\n", Kind::Report},
        ContentRow{"Report866", dos(kHeader1251) + "\r\n" + kRule + "\r\n", Kind::Report},
        ContentRow{"ReportWithLfEnds", kHeader1251 + "\n" + kRule + "\n", Kind::Report},
        ContentRow{"HeaderAtTheEndOfTheFile", kHeader1251, Kind::Report},
        ContentRow{"HexOnlyHeader", ReportLayout::headerLine({false, true, false, false}) + "\r\n",
                   Kind::Report}),
    test::RowName{});

// Reports as the comparison run itself writes them, in each layout and
// encoding, are recognised for what they are.
struct RunRow {
    const char* name;
    Representations rep;
    bool to866;
    bool shifts;
    bool utf8;
};

class ExistingReportOfARun : public test::CompareRunTest,
                             public testing::WithParamInterface<RunRow> {};

TEST_P(ExistingReportOfARun, IsAReport) {
    // Two inputs that differ at some offsets, so the report holds difference lines and not only
    // its header.
    files("\xC0\xE1\x01\x02 abc", "\xC1\xE0\x01\x03 abd");
    host.opts.rep = GetParam().rep;
    host.opts.to866 = GetParam().to866;
    CompareSettings settings = literal;
    // Rows marked shifts set settings.shifts, so the file examined is the report a shift-aware run
    // writes.
    if (GetParam().shifts) settings.shifts = 64;
    settings.reportUtf8 = GetParam().utf8;
    CompareFiles(host, settings);
    ASSERT_TRUE(reportExists());
    // The report is streamed with a failed expectation, so its contents can be seen.
    EXPECT_EQ(ExistingReport::examine(host.result), Kind::Report) << report();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExistingReportOfARun,
    testing::Values(RunRow{"Windows1251", {}, false, false, false},
                    RunRow{"CodePage866", {}, true, false, false},
                    RunRow{
                        "CodePage866WithoutAscii", {false, true, true, true}, true, false, false},
                    RunRow{"DecimalOnly", {false, false, true, false}, false, false, false},
                    RunRow{"ShiftAware866", {}, true, true, false},
                    RunRow{"ShiftAware1251", {}, false, true, false},
                    RunRow{"Utf8", {}, false, false, true}),
    test::RowName{});

TEST(ExistingReport, TellsWhatIsNotAnOrdinaryFile) {
    test::TempDir dir;
    // The FIFO must be created, or the next expectation would test a missing path instead.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // A pipe without a writer is not waited on.
    EXPECT_EQ(ExistingReport::examine(dir.file("pipe")), Kind::Other);
    // A directory here, and the null device next, exist but are not ordinary files, so both give
    // Other rather than Foreign.
    EXPECT_EQ(ExistingReport::examine(dir.path()), Kind::Other);
    EXPECT_EQ(ExistingReport::examine("/dev/null"), Kind::Other);
    // A missing file and a path beneath a missing entry both give Absent.
    EXPECT_EQ(ExistingReport::examine(dir.file("missing")), Kind::Absent);
    EXPECT_EQ(ExistingReport::examine(dir.file("missing/below")), Kind::Absent);
}

// A report path that leads to one of the inputs is left to the run, which
// refuses it; another file beside them is still not a report.
TEST(ExistingReport, AnInputIsLeftToTheRun) {
    test::TempDir dir;
    const std::string one = dir.write("one.bin", "first input");
    const std::string two = dir.write("two.bin", "second input");
    ASSERT_EQ(::symlink(two.c_str(), dir.file("link").c_str()), 0);
    // The second argument lists the inputs; a report path equal to one of them gives Other.
    EXPECT_EQ(ExistingReport::examine(one, {one, two}), Kind::Other);
    // The link resolves to the second input, so it counts as that input.
    EXPECT_EQ(ExistingReport::examine(dir.file("link"), {one, two}), Kind::Other);
    // With only the first input listed, the link's target is an ordinary file without a header:
    // Foreign.
    EXPECT_EQ(ExistingReport::examine(dir.file("link"), {one}), Kind::Foreign);
    // A missing input and an empty path in the list match nothing, so the input itself is examined
    // as content.
    EXPECT_EQ(ExistingReport::examine(one, {dir.file("missing"), ""}), Kind::Foreign);
}

}  // namespace
}  // namespace kvirlon
