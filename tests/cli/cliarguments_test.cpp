#include "cliarguments.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <string>
#include <vector>

#include "cliapp.h"

namespace kvirlon {
namespace {

using test::PrintTo;

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    CliArguments::Action action;
    RunOptions options;
    std::string report;
};

constexpr Representations kAll{};
const RunOptions kDefaults{kAll, false, true};

class CliArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CliArgumentsTest, Parses) {
    const ParseCase& c = GetParam();
    CliArguments out;
    std::string error;
    ASSERT_EQ(CliArguments::parse(c.args, out, error), c.ok) << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(out.action, c.action);
    if (c.action != CliArguments::Action::Compare) return;
    EXPECT_EQ(out.options, c.options);
    EXPECT_EQ(out.file1, "a");
    EXPECT_EQ(out.file2, "b");
    EXPECT_EQ(out.report, c.report);
}

using A = CliArguments::Action;

INSTANTIATE_TEST_SUITE_P(
    Cli, CliArgumentsTest,
    testing::Values(
        ParseCase{
            "DefaultsAreTheWindowsFirstStart", {"a", "b", "r"}, true, A::Compare, kDefaults, "r"},
        ParseCase{"AllColumnsOff",
                  {"--no-ascii", "a", "--no-hex", "b", "--no-dec", "--no-bin", "r"},
                  true,
                  A::Compare,
                  {Representations{false, false, false, false}, false, true},
                  "r"},
        ParseCase{"Codepage1251",
                  {"--codepage=1251", "a", "b", "r"},
                  true,
                  A::Compare,
                  {kAll, false, false},
                  "r"},
        ParseCase{"CodepageSeparateValue",
                  {"--codepage", "866", "a", "b", "r"},
                  true,
                  A::Compare,
                  kDefaults,
                  "r"},
        ParseCase{"DashIsStandardOutput", {"a", "b", "-"}, true, A::Compare, kDefaults, "-"},
        ParseCase{"DoubleDashEndsOptions",
                  {"--", "a", "b", "--no-hex"},
                  true,
                  A::Compare,
                  kDefaults,
                  "--no-hex"},
        ParseCase{"Help", {"a", "--help"}, true, A::Help, kDefaults, ""},
        ParseCase{"Version", {"--version"}, true, A::Version, kDefaults, ""},
        ParseCase{
            "BadCodepage", {"--codepage=437", "a", "b", "r"}, false, A::Compare, kDefaults, ""},
        ParseCase{"CodepageWithoutValue",
                  {"a", "b", "r", "--codepage"},
                  false,
                  A::Compare,
                  kDefaults,
                  ""},
        ParseCase{"UnknownOption", {"--fast", "a", "b", "r"}, false, A::Compare, kDefaults, ""},
        ParseCase{"TwoOperands", {"a", "b"}, false, A::Compare, kDefaults, ""},
        ParseCase{"FourOperands", {"a", "b", "r", "x"}, false, A::Compare, kDefaults, ""}),
    test::RowName());

struct FullStopCase {
    const char* name;
    std::string text;
    std::string shown;
};

class ErrorReportTextTest : public testing::TestWithParam<FullStopCase> {};

TEST_P(ErrorReportTextTest, AddsAFullStopOnlyWhereNeeded) {
    EXPECT_EQ(CliApp::errorReportText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cli, ErrorReportTextTest,
                         testing::Values(FullStopCase{"Plain", "Disk full", "Disk full."},
                                         FullStopCase{"Digit", "I/O error 32", "I/O error 32."},
                                         FullStopCase{"AlreadyDot", "Done.", "Done."},
                                         FullStopCase{"Exclamation", "Stop!", "Stop!"},
                                         FullStopCase{"Blank", "Wait ", "Wait "},
                                         FullStopCase{"Empty", "", ""}),
                         test::RowName());

}  // namespace
}  // namespace kvirlon
