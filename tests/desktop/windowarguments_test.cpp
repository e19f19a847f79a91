// The windowed program's command line: paths made absolute, the two
// information options, and the usage errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windowarguments.h"

using kvirlon::WindowArguments;
using Action = WindowArguments::Action;

namespace {

// One row of the table: `name` becomes the test's name through the generator below. `args` go to
// `parse`, and `ok` is its expected result. `action` and `files` are checked only when `ok` is
// true, and `error` only when it is false.
struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    Action action;
    std::vector<std::string> files;
    const char* error;
    friend void PrintTo(const ArgsCase& c, std::ostream* os) { *os << c.name; }
};

class WindowArgs : public ::testing::TestWithParam<ArgsCase> {};

}  // namespace

TEST_P(WindowArgs, Parse) {
    const ArgsCase& c = GetParam();
    WindowArguments out;
    // Seeded with a stale entry so a pass proves `parse` replaces the list rather than appending
    // to it. For example, "None" and "Help" expect `{}`, so "/stale" must be gone.
    out.files = {"/stale"};
    std::string error;
    // "/home/u/work" is the directory relative names are joined to. `ASSERT` ends the test here on
    // a wrong result, so action and files are never compared after a failed parse, and the error
    // text is printed with the failure.
    ASSERT_EQ(WindowArguments::parse(c.args, "/home/u/work", out, error), c.ok) << error;
    if (c.ok) {
        EXPECT_EQ(out.action, c.action);
        EXPECT_EQ(out.files, c.files);
    } else {
        EXPECT_EQ(error, c.error);
    }
}

// The rows show several rules. Relative names are joined as they are, without normalising
// ("../b.bin" stays). Missing files are kept. A lone "-" is a path, and "--" makes every later
// argument a path. "--help" wins over earlier operands and later unknown options and leaves no
// files. Single-dash options are rejected too, as are empty names and a fourth operand.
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
        ArgsCase{"QtStyleOption", {"-style", "fusion"}, false, Action::Run, {},
                 "unknown option '-style'"},
        ArgsCase{"Empty", {"a", ""}, false, Action::Run, {}, "empty file name"},
        ArgsCase{"FourPaths", {"a", "b", "c", "d"}, false, Action::Run, {}, "extra operand 'd'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowArguments, HelpNamesTheUsageAndTheOptions) {
    const std::string help = WindowArguments::helpText();
    // `rfind` from position 0 matches only at the start, so this checks that the text begins with
    // the usage line.
    EXPECT_EQ(help.rfind("Usage: kvirlon [FILE1 [FILE2 [REPORT]]]\n", 0), 0u);
    EXPECT_NE(help.find("--help"), std::string::npos);
    EXPECT_NE(help.find("--version"), std::string::npos);
}
