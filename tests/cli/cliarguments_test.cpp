/*
 * Table-driven tests of CliArguments::parse and CliArguments::parseSize. Each ParseCase row lists
 * the arguments and the expected action. For a Compare row it also lists every parsed field, and
 * for a UsageError row the message. The helpers action, compare, usage and with start from the
 * defaults, so a row states only what its arguments change. Parses runs each row through the argv
 * form, and a separate test checks that the vector form agrees. ParseSizeTest pairs size texts
 * with their value, or with nullopt when the text must be refused.
 */
#include "cliarguments.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <string>
#include <vector>

namespace kvirlon {
namespace {

using test::PrintTo;
using A = CliArguments::Action;
using C = CliArguments::Codepage;

// The defaults are what a bare "a b r" must produce, as the DefaultsAreTheWindowsFirstStart row
// checks. Every other row overrides only the fields its arguments set.
struct ParseCase {
    const char* name = "";
    std::vector<std::string> args;
    A action = A::Compare;
    // For Compare: what the arguments set.
    Representations rep{};
    C codepage = C::Cp866;
    bool quiet = false;
    std::uint64_t skip = 0;
    // Left empty when one skip covers both files; "3:3" keeps it empty, as SameSkipTwiceIsOneSkip
    // expects.
    std::optional<std::uint64_t> skip2;
    std::optional<std::uint64_t> limit;
    // Empty means --shifts was not given; a bare --shifts is expected to yield 65536.
    std::optional<std::size_t> shifts;
    // Expected operands in the order FILE1, FILE2, REPORT, matched against file1, file2 and report
    // of the result.
    std::vector<std::string> files{"a", "b", "r"};
    // For UsageError: the message.
    std::string error;
};

class CliArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(CliArgumentsTest, Parses) {
    const ParseCase& c = GetParam();
    // The program name fills argv[0], so parse sees the row's arguments from index 1 on, as a real
    // main would pass them.
    std::vector<const char*> argv{"kvirlon-cli"};
    // The pointers stay valid through the parse because the row returned by GetParam outlives this
    // test body.
    for (const auto& a : c.args) argv.push_back(a.c_str());
    const CliArguments out = CliArguments::parse(static_cast<int>(argv.size()), argv.data());
    // Fatal on a wrong action, printing the parser's message, because the remaining fields mean
    // nothing then.
    ASSERT_EQ(out.action, c.action) << out.error;
    EXPECT_EQ(out.error, c.error);
    // Help, Version and UsageError rows are checked only for their action and their message.
    if (c.action != A::Compare) return;
    EXPECT_EQ(out.rep, c.rep);
    EXPECT_EQ(out.codepage, c.codepage);
    EXPECT_EQ(out.quiet, c.quiet);
    EXPECT_EQ(out.skip, c.skip);
    EXPECT_EQ(out.skip2, c.skip2);
    EXPECT_EQ(out.limit, c.limit);
    EXPECT_EQ(out.shifts, c.shifts);
    // The three operands are compared as one vector, so a mismatch shows which operand went where.
    EXPECT_EQ((std::vector<std::string>{out.file1, out.file2, out.report}), c.files);
}

ParseCase action(const char* name, std::vector<std::string> args, A a) {
    ParseCase c;
    c.name = name;
    c.args = std::move(args);
    c.action = a;
    return c;
}

ParseCase compare(const char* name, std::vector<std::string> args) {
    return action(name, std::move(args), A::Compare);
}

// A usage row expects the UsageError action and exactly this message; its other fields stay
// unchecked.
ParseCase usage(const char* name, std::vector<std::string> args, std::string error) {
    ParseCase c = action(name, std::move(args), A::UsageError);
    c.error = std::move(error);
    return c;
}

// Takes the row by value, lets the lambda edit that copy, and returns it. This lets a row be built
// as one expression inside testing::Values.
template <typename F>
ParseCase with(ParseCase c, F f) {
    f(c);
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliArgumentsTest,
    testing::Values(
        compare("DefaultsAreTheWindowsFirstStart", {"a", "b", "r"}),
        with(compare("ColumnsOffAnywhereAmongOperands",
                     {"--no-ascii", "a", "--no-hex", "b", "--no-dec", "--no-bin", "r"}),
             [](ParseCase& c) {
                 // Each --no- option clears one column wherever it stands among the operands, so
                 // all four are off.
                 c.rep = Representations{false, false, false, false};
             }),
        with(compare("Codepage1251", {"--codepage=1251", "a", "b", "r"}),
             [](ParseCase& c) { c.codepage = C::Cp1251; }),
        with(compare("CodepageUtf8AsSeparateValue", {"--codepage", "utf-8", "a", "b", "r"}),
             [](ParseCase& c) { c.codepage = C::Utf8; }),
        with(compare("AbbreviatedLongOption", {"--code=UTF8", "--qu", "a", "b", "r"}),
             [](ParseCase& c) {
                 // "--code=UTF8" is an unambiguous prefix of --codepage, and the value is accepted
                 // without its hyphen.
                 c.codepage = C::Utf8;
                 c.quiet = true;
             }),
        with(compare("SilentIsQuiet", {"--silent", "a", "b", "r"}),
             [](ParseCase& c) { c.quiet = true; }),
        with(compare("ShortOptionsBundledWithValue", {"-si10", "a", "b", "r"}),
             [](ParseCase& c) {
                 // In "-si10", 's' sets quiet, and 'i' takes the rest of the argument, "10", as
                 // its value.
                 c.quiet = true;
                 c.skip = 10;
             }),
        with(compare("ShortValueAsNextArgument", {"a", "-n", "4K", "-i", "1kB", "b", "r"}),
             [](ParseCase& c) {
                 // "4K" is binary (4 × 1024 = 4096) and "1kB" is decimal (1000), each taken from
                 // the next argument.
                 c.limit = 4096;
                 c.skip = 1000;
             }),
        with(compare("LongValues", {"--ignore-initial=7", "--bytes", "0", "a", "b", "r"}),
             [](ParseCase& c) {
                 c.skip = 7;
                 c.limit = 0;
             }),
        with(compare("SkipForEachFile", {"-i", "010:0x1K", "a", "b", "r"}),
             [](ParseCase& c) {
                 // "010" is octal 8, and "0x1K" is 1 × 1024 = 1024, given to the second file.
                 c.skip = 8;
                 c.skip2 = 1024;
             }),
        with(compare("SameSkipTwiceIsOneSkip", {"--ignore-initial=3:3", "a", "b", "r"}),
             [](ParseCase& c) { c.skip = 3; }),
        with(compare("LaterSkipReplacesEarlier", {"-i", "1:2", "-i", "5", "a", "b", "r"}),
             [](ParseCase& c) { c.skip = 5; }),
        with(compare("DashesAreOperands", {"-", "b", "-"}),
             [](ParseCase& c) {
                 // A lone "-" is an operand. It may stand as both FILE1 and REPORT; only FILE1
                 // together with FILE2 is refused, as the StandardInputTwice row shows.
                 c.files = {"-", "b", "-"};
             }),
        with(compare("DoubleDashEndsOptions", {"--", "-s", "b", "--no-hex"}),
             [](ParseCase& c) {
                 // After "--", arguments that look like options are taken as operands.
                 c.files = {"-s", "b", "--no-hex"};
             }),
        with(compare("OperandsAreTakenLiterally", {" a", "b\t", "keep "}),
             [](ParseCase& c) {
                 c.files = {" a", "b\t", "keep "};
             }),
        with(compare("ShiftsWithTheDefaultBound", {"a", "--shifts", "b", "r"}),
             [](ParseCase& c) { c.shifts = 65536; }),
        with(compare("ShiftsBoundWithMultiplier", {"--shifts=4K", "a", "b", "r"}),
             [](ParseCase& c) { c.shifts = 4096; }),
        with(compare("ShiftsLargestBound", {"--shifts=1G", "a", "b", "r"}),
             [](ParseCase& c) { c.shifts = std::size_t(1) << 30; }),
        // The bound is taken only after "=": the next argument stays an operand.
        with(compare("ShiftsAbbreviatedLeavesTheNextOperand", {"--sh", "1K", "b", "r"}),
             [](ParseCase& c) {
                 // "--sh" takes the default bound, and "1K" becomes FILE1, not the bound.
                 c.shifts = 65536;
                 c.files = {"1K", "b", "r"};
             }),
        with(compare("ShiftsWithSkipForEachFile", {"--shifts=0x10", "-i", "2:3", "a", "b", "r"}),
             [](ParseCase& c) {
                 // "0x10" is hex 16; the bound and the per-file skip do not interfere.
                 c.shifts = 16;
                 c.skip = 2;
                 c.skip2 = 3;
             }),
        usage("ShiftsZero", {"--shifts=0", "a", "b", "r"}, "invalid --shifts value '0'"),
        usage("ShiftsAboveTheLargestBound", {"--shifts=1025M", "a", "b", "r"},
              "invalid --shifts value '1025M'"),
        usage("ShiftsEmptyValue", {"--shifts=", "a", "b", "r"}, "invalid --shifts value ''"),
        usage("ShiftsWithLimit", {"--shifts", "-n", "5", "a", "b", "r"},
              "--shifts cannot be combined with -n (--bytes)"),
        usage("ShiftsAndSilentShareTheirStart", {"--s", "a", "b", "r"},
              "option '--s' is ambiguous"),
        action("HelpWinsOverLaterOptions", {"a", "--help", "--bogus"}, A::Help),
        action("ShortHelp", {"-h"}, A::Help), action("ShortVersion", {"-V", "x"}, A::Version),
        action("LongVersion", {"--version"}, A::Version),
        usage("BadCodepage", {"--codepage=437", "a", "b", "r"},
              "invalid code page '437' (866, 1251 or utf-8)"),
        usage("CodepageWithoutValue", {"a", "b", "r", "--codepage"},
              "option '--codepage' requires an argument"),
        usage("ShortWithoutValue", {"a", "b", "r", "-n"}, "option requires an argument -- 'n'"),
        usage("ValueNotAllowed", {"--quiet=yes", "a", "b", "r"},
              "option '--quiet' doesn't allow an argument"),
        usage("UnknownLongOption", {"--fast=1", "a", "b", "r"}, "unrecognized option '--fast=1'"),
        usage("AmbiguousAbbreviation", {"--no", "a", "b", "r"}, "option '--no' is ambiguous"),
        usage("UnknownShortOption", {"-sx", "a", "b", "r"}, "invalid option -- 'x'"),
        usage("BadSkip", {"-i", "12Q", "a", "b", "r"}, "invalid --ignore-initial value '12Q'"),
        usage("NegativeLimit", {"--bytes=-1", "a", "b", "r"}, "invalid --bytes value '-1'"),
        usage("SkipSecondPartMissing", {"-i", "1:", "a", "b", "r"},
              "invalid --ignore-initial value '1:'"),
        usage("SkipFirstPartMissing", {"-i", ":1", "a", "b", "r"},
              "invalid --ignore-initial value ':1'"),
        usage("SkipThreeParts", {"-i", "1:1:1", "a", "b", "r"},
              "invalid --ignore-initial value '1:1:1'"),
        usage("SkipPartTooLarge", {"-i", "1:8E", "a", "b", "r"},
              "invalid --ignore-initial value '1:8E'"),
        usage("LimitHasNoTwoParts", {"-n", "1:2", "a", "b", "r"}, "invalid --bytes value '1:2'"),
        usage("LimitTooLarge", {"-n", "9223372036854775808", "a", "b", "r"},
              "invalid --bytes value '9223372036854775808'"),
        usage("NoOperands", {}, "missing operand"),
        usage("TwoOperands", {"a", "b"}, "missing operand after 'b'"),
        usage("FourOperands", {"a", "b", "r", "x"}, "extra operand 'x'"),
        usage("StandardInputTwice", {"-", "-", "r"},
              "standard input ('-') can be only one of FILE1 and FILE2")),
    test::RowName());

// The vector form returns success as a bool and fills the result and the message through its
// parameters.
TEST(CliArgumentsTest, VectorFormAgreesWithArgv) {
    CliArguments out;
    std::string error;
    // This form has no program name, so "-s" at index 0 is already parsed as an option.
    EXPECT_TRUE(CliArguments::parse({"-s", "a", "b", "r"}, out, error));
    EXPECT_TRUE(out.quiet);
    EXPECT_FALSE(CliArguments::parse({"a"}, out, error));
    EXPECT_EQ(error, "missing operand after 'a'");
}

// A value of nullopt means parseSize must refuse the text.
struct SizeCase {
    const char* name;
    std::string text;
    std::optional<std::uint64_t> value;
};

class ParseSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(ParseSizeTest, TakesCmpsMultipliers) {
    EXPECT_EQ(CliArguments::parseSize(GetParam().text), GetParam().value);
}

// The binary multiplier, used to build the expected values of the K, M, G, T and E suffixes.
constexpr std::uint64_t kKi = 1024;

// The largest accepted value is INT64_MAX, although the result is unsigned. "7E" is 7 × 2^60,
// which fits, while "8E" is 2^63 and is refused. "9EB" is 9×10^18, which stays below 9.22×10^18.
// "0Z" is accepted because 0 times any multiplier stays 0, yet "1Z" is refused. Leading blanks and
// a plus sign are taken; a trailing blank and a minus sign are refused.
INSTANTIATE_TEST_SUITE_P(
    Cli, ParseSizeTest,
    testing::Values(
        SizeCase{"Plain", "12345", 12345}, SizeCase{"Zero", "0", 0},
        SizeCase{"KiloDecimal", "3kB", 3000}, SizeCase{"KiloBinary", "3K", 3 * kKi},
        SizeCase{"SmallK", "3k", 3 * kKi}, SizeCase{"KiB", "3KiB", 3 * kKi},
        SizeCase{"MB", "2MB", 2000000}, SizeCase{"M", "2M", 2 * kKi* kKi},
        SizeCase{"MiB", "2MiB", 2 * kKi* kKi}, SizeCase{"GB", "5GB", 5000000000},
        SizeCase{"GiB", "5GiB", 5 * kKi* kKi* kKi}, SizeCase{"T", "1T", kKi* kKi* kKi* kKi},
        SizeCase{"PB", "1PB", 1000000000000000},
        SizeCase{"LargestE", "7E", 7 * (std::uint64_t(1) << 60)},
        SizeCase{"LargestEB", "9EB", 9000000000000000000},
        SizeCase{"Max", "9223372036854775807", INT64_MAX},
        SizeCase{"OneAboveMax", "9223372036854775808", std::nullopt},
        SizeCase{"UnsignedMax", "18446744073709551615", std::nullopt},
        SizeCase{"ZeroZettabytes", "0Z", 0},
        SizeCase{"DigitsOverflow", "18446744073709551616", std::nullopt},
        SizeCase{"MultiplierOverflow", "8E", std::nullopt}, SizeCase{"Zetta", "1Z", std::nullopt},
        SizeCase{"Empty", "", std::nullopt}, SizeCase{"SuffixOnly", "K", std::nullopt},
        SizeCase{"LowerM", "1m", std::nullopt}, SizeCase{"TrailingJunk", "1KBx", std::nullopt},
        SizeCase{"KiloD", "1KD", 1000}, SizeCase{"LowerB", "1kb", std::nullopt},
        SizeCase{"HalfBinarySuffix", "1Ki", std::nullopt}, SizeCase{"Octal", "010", 8},
        SizeCase{"OctalMultiplied", "07k", 7 * kKi}, SizeCase{"NotOctal", "08", std::nullopt},
        SizeCase{"Hex", "0x10", 16}, SizeCase{"UpperHex", "0X1F", 31},
        SizeCase{"HexMultiplied", "0x1k", kKi}, SizeCase{"HexWithoutDigits", "0x", std::nullopt},
        SizeCase{"HexMax", "0x7fffffffffffffff", INT64_MAX},
        SizeCase{"HexAboveMax", "0x8000000000000000", std::nullopt},
        SizeCase{"OctalAboveMax", "01000000000000000000000", std::nullopt},
        SizeCase{"LeadingBlanks", " \t1", 1}, SizeCase{"Plus", "+1", 1},
        SizeCase{"PlusThenBlank", "+ 1", std::nullopt}, SizeCase{"Minus", "-1", std::nullopt},
        SizeCase{"TrailingBlank", "1 ", std::nullopt}),
    test::RowName());

}  // namespace
}  // namespace kvirlon
