/*
 * Turns kvirlon-cli's argument list into a CliArguments. Options are matched against one table
 * (long names, unique abbreviations of them and bundled short letters), and Parser writes each
 * into the result as it is met, so a repeated option leaves its last value. Words that are not
 * options are gathered as operands and checked only after the scan, which must leave exactly
 * FILE1, FILE2 and REPORT. Help or Version ends the scan at once, so later arguments are never
 * looked at. parseSize reads the byte counts and bounds that -i, -n and --shifts take.
 */
#include "cliarguments.h"

#include <array>

#include "clitext.h"
#include "shiftaligner.h"

namespace kvirlon {

namespace {

// One identity per option; aliases share it, so "quiet" and "silent" are the same option to
// findLong's ambiguity test.
enum class Opt {
    Help,
    Version,
    Quiet,
    Skip,
    Limit,
    Codepage,
    NoAscii,
    NoHex,
    NoDec,
    NoBin,
    Shifts
};

// How an option takes a value: none, always ("=VALUE" or the next argument),
// or only as "=VALUE" (a long option whose value may be left out).
enum class Value { None, Required, Optional };

// One row of the option table: the long name, the short letter, how a value is taken, and the
// option it stands for.
struct OptionSpec {
    const char* longName;
    char shortName;  // 0: none
    Value value;
    Opt id;
};

// The table findLong and findShort search in order; the first row that matches wins.
constexpr std::array<OptionSpec, 12> kOptions{{
    {"help", 'h', Value::None, Opt::Help},
    {"version", 'V', Value::None, Opt::Version},
    {"quiet", 's', Value::None, Opt::Quiet},
    {"silent", 0, Value::None, Opt::Quiet},
    {"ignore-initial", 'i', Value::Required, Opt::Skip},
    {"bytes", 'n', Value::Required, Opt::Limit},
    {"codepage", 0, Value::Required, Opt::Codepage},
    {"no-ascii", 0, Value::None, Opt::NoAscii},
    {"no-hex", 0, Value::None, Opt::NoHex},
    {"no-dec", 0, Value::None, Opt::NoDec},
    {"no-bin", 0, Value::None, Opt::NoBin},
    {"shifts", 0, Value::Optional, Opt::Shifts},
}};

// 2^30 = 1073741824, the "1G" ceiling for --shifts that the help text names.
constexpr std::uint64_t kMaxShiftBound = std::uint64_t(1) << 30;

std::string quoted(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// The long option named by name: an exact name, or the only one (counting
// aliases of one option once) that name abbreviates. arg is the whole
// argument, for the message.
const OptionSpec* findLong(std::string_view name, std::string_view arg, std::string& error) {
    // A prefix of several names is an error only when they belong to different options: "--s" fits
    // "silent" and "shifts" and is ambiguous, while "--si" picks "silent". An empty name, as in
    // "--=5", matches nothing and is reported as unrecognized.
    const OptionSpec* found = nullptr;
    bool ambiguous = false;
    for (const OptionSpec& o : kOptions) {
        if (name.empty()) break;
        const std::string_view full(o.longName);
        // An exact name returns before any ambiguity is weighed, so a full name is always taken
        // even when it also begins a longer one.
        if (full == name) return &o;
        if (full.substr(0, name.size()) != name) continue;
        // Aliases of one option never make a prefix ambiguous; the first matching row is the one
        // kept.
        if (found && found->id != o.id) ambiguous = true;
        if (!found) found = &o;
    }
    if (ambiguous)
        error = CliText::format(CliText::tr("option %1 is ambiguous"),
                                {quoted("--" + std::string(name))});
    else if (!found)
        error = CliText::format(CliText::tr("unrecognized option %1"), {quoted(arg)});
    return ambiguous ? nullptr : found;
}

const OptionSpec* findShort(char c) {
    for (const OptionSpec& o : kOptions)
        if (o.shortName == c) return &o;
    return nullptr;
}

// Applies options to out_ in the order they come; the same option given twice overwrites, so "-n 5
// -n 7" leaves a limit of 7.
class Parser {
public:
    explicit Parser(CliArguments& out) : out_(out) {}

    // Takes one option with its value (if any; withValue: one was given).
    // False on a usage error.
    bool apply(const OptionSpec& o, std::string_view value, bool withValue = true) {
        // Kept only for --shifts, the one option that tells a missing value from an empty one.
        withValue_ = withValue;
        switch (o.id) {
            case Opt::Help:
                out_.action = CliArguments::Action::Help;
                break;
            case Opt::Version:
                out_.action = CliArguments::Action::Version;
                break;
            case Opt::Quiet:
                out_.quiet = true;
                break;
            case Opt::Skip:
            case Opt::Limit: {
                // -i takes SKIP or SKIP1:SKIP2.
                const std::size_t colon =
                    o.id == Opt::Skip ? value.find(':') : std::string_view::npos;
                const auto n = CliArguments::parseSize(value.substr(0, colon));
                const auto n2 = colon == std::string_view::npos
                                    ? n
                                    : CliArguments::parseSize(value.substr(colon + 1));
                if (!n || !n2) {
                    out_.error = CliText::format(CliText::tr("invalid --%1 value %2"),
                                                 {o.longName, quoted(value)});
                    return false;
                }
                if (o.id == Opt::Skip) {
                    out_.skip = *n;
                    out_.skip2 = *n2 != *n ? n2 : std::nullopt;
                } else {
                    out_.limit = *n;
                }
                break;
            }
            case Opt::Codepage:
                // Only these exact spellings are taken; "Utf-8", for one, is a usage error.
                if (value == "866") {
                    out_.codepage = CliArguments::Codepage::Cp866;
                } else if (value == "1251") {
                    out_.codepage = CliArguments::Codepage::Cp1251;
                } else if (value == "utf-8" || value == "UTF-8" || value == "utf8" ||
                           value == "UTF8") {
                    out_.codepage = CliArguments::Codepage::Utf8;
                } else {
                    out_.error = CliText::format(
                        CliText::tr("invalid code page %1 (866, 1251 or utf-8)"), {quoted(value)});
                    return false;
                }
                break;
            case Opt::NoAscii:
                out_.rep.ascii = false;
                break;
            case Opt::NoHex:
                out_.rep.hex = false;
                break;
            case Opt::NoDec:
                out_.rep.dec = false;
                break;
            case Opt::NoBin:
                out_.rep.bin = false;
                break;
            case Opt::Shifts: {
                // Without "=BOUND" the default bound; with it, 1 to 1 GiB.
                const auto n = withValue_
                                   ? CliArguments::parseSize(value)
                                   : std::optional<std::uint64_t>(ShiftAligner::kDefaultBound);
                // The bound must lie from 1 to 2^30; "--shifts=64K" gives 65536.
                if (!n || *n < 1 || *n > kMaxShiftBound) {
                    out_.error = CliText::format(CliText::tr("invalid --%1 value %2"),
                                                 {o.longName, quoted(value)});
                    return false;
                }
                out_.shifts = static_cast<std::size_t>(*n);
                break;
            }
        }
        return true;
    }

    CliArguments& out_;
    bool withValue_ = true;
};

}  // namespace

// The columns as chosen, false in the second field, and true in the third only for code page 866.
RunOptions CliArguments::runOptions() const {
    return RunOptions{rep, false, codepage == Codepage::Cp866};
}

std::optional<std::uint64_t> CliArguments::parseSize(std::string_view text) {
    // Leading whitespace (space and '\t' to '\r') and one '+' are skipped; a sign '-' fails, as
    // does trailing whitespace.
    constexpr std::uint64_t kMax = INT64_MAX;  // the largest file offset
    std::size_t k = 0;
    while (k < text.size() && (text[k] == ' ' || (text[k] >= '\t' && text[k] <= '\r'))) ++k;
    if (k < text.size() && text[k] == '+') ++k;

    auto digitOf = [](char c) -> unsigned {
        if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
        if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
        return 99;
    };
    unsigned radix = 10;
    // A leading '0' means octal, and "0x" means hex only when a hex digit follows. "0x" alone
    // reads the 0 and then meets 'x', which is no multiplier, so it fails; "08" fails likewise,
    // since 8 is no octal digit.
    if (k < text.size() && text[k] == '0') {
        radix = 8;
        if (k + 2 < text.size() && (text[k + 1] == 'x' || text[k + 1] == 'X') &&
            digitOf(text[k + 2]) < 16) {
            radix = 16;
            k += 2;
        }
    }
    const std::size_t first = k;
    std::uint64_t value = 0;
    for (; k < text.size() && digitOf(text[k]) < radix; ++k) {
        const std::uint64_t digit = digitOf(text[k]);
        // Refuses a digit before value * radix + digit could pass INT64_MAX.
        if (value > (kMax - digit) / radix) return std::nullopt;
        value = value * radix + digit;
    }
    if (k == first) return std::nullopt;
    if (k == text.size()) return value;

    constexpr std::string_view kPowers = "KMGTPEZY";
    // Only 'k' has a lowercase form; every other multiplier letter must be uppercase.
    const char letter = text[k] == 'k' ? 'K' : text[k];
    const std::size_t power = kPowers.find(letter);
    if (power == std::string_view::npos) return std::nullopt;
    const std::string_view rest = text.substr(k + 1);
    std::uint64_t base;
    // No suffix or "iB" multiplies by 1024 per step, "B" or "D" by 1000: "5K" and "5KiB" give
    // 5120, "5kB" 5000, "2M" 2*1024*1024.
    if (rest.empty() || rest == "iB")
        base = 1024;
    else if (rest == "B" || rest == "D")
        base = 1000;
    else
        return std::nullopt;
    // The base is applied power + 1 times, each checked against INT64_MAX; with Z or Y any value
    // but 0 overflows and fails.
    for (std::size_t p = 0; p <= power; ++p) {
        if (value > kMax / base) return std::nullopt;
        value *= base;
    }
    return value;
}

CliArguments CliArguments::parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A null argv entry is read as an empty string, which becomes an operand.
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k] ? argv[k] : "");
    return parse(args);
}

CliArguments CliArguments::parse(const std::vector<std::string>& args) {
    CliArguments out;
    Parser parser(out);
    std::vector<std::string> operands;
    bool optionsEnded = false;
    auto fail = [&out] {
        out.action = Action::UsageError;
        return out;
    };

    // The scan stops as soon as an option sets Help or Version, so "--help --bogus" shows the help
    // with no error. Options and operands may come in any order.
    for (std::size_t k = 0; k < args.size() && out.action == Action::Compare; ++k) {
        const std::string& a = args[k];
        // A lone "-" or an empty word is an operand, and after "--" every word is one, even "-x".
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            operands.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a[1] == '-') {
            const std::size_t eq = a.find('=');
            // Abbreviation applies to the part before '=', so "--ign=3" is -i 3.
            const std::string_view name = std::string_view(a).substr(2, eq - 2);
            const OptionSpec* o = findLong(name, a, out.error);
            if (!o) return fail();
            std::string_view value;
            if (eq != std::string::npos) {
                if (o->value == Value::None) {
                    out.error = CliText::format(CliText::tr("option %1 doesn't allow an argument"),
                                                {quoted(std::string("--") + o->longName)});
                    return fail();
                }
                value = std::string_view(a).substr(eq + 1);
            } else if (o->value == Value::Required) {
                if (k + 1 == args.size()) {
                    out.error = CliText::format(CliText::tr("option %1 requires an argument"),
                                                {quoted(std::string("--") + o->longName)});
                    return fail();
                }
                value = args[++k];
            }
            // Whether an '=' was written is passed on, which is what separates "--shifts=" from
            // "--shifts".
            if (!parser.apply(*o, value, eq != std::string::npos)) return fail();
        } else {
            // One or more short options; one that takes a value ends the
            // bundle, its value being the rest or the next argument.
            for (std::size_t j = 1; j < a.size() && out.action == Action::Compare; ++j) {
                const OptionSpec* o = findShort(a[j]);
                if (!o) {
                    out.error = CliText::format(CliText::tr("invalid option -- %1"),
                                                {quoted(std::string(1, a[j]))});
                    return fail();
                }
                std::string_view value;
                if (o->value == Value::Required) {
                    if (j + 1 < a.size()) {
                        value = std::string_view(a).substr(j + 1);
                    } else if (k + 1 < args.size()) {
                        value = args[++k];
                    } else {
                        out.error =
                            CliText::format(CliText::tr("option requires an argument -- %1"),
                                            {quoted(std::string(1, a[j]))});
                        return fail();
                    }
                    // Moves j past the end, so the rest of the word is not read as further
                    // letters.
                    j = a.size();
                }
                if (!parser.apply(*o, value)) return fail();
            }
        }
    }
    // Help and Version skip every operand check and leave error empty.
    if (out.action != Action::Compare) return out;

    if (operands.size() < 3) {
        // With "a b" the message is "missing operand after 'b'", naming the last operand given.
        out.error = operands.empty() ? CliText::tr("missing operand")
                                     : CliText::format(CliText::tr("missing operand after %1"),
                                                       {quoted(operands.back())});
        return fail();
    }
    if (operands.size() > 3) {
        out.error = CliText::format(CliText::tr("extra operand %1"), {quoted(operands[3])});
        return fail();
    }
    // Checked only after all options, so the order of --shifts and -n does not matter.
    if (out.shifts && out.limit) {
        out.error = CliText::tr("--shifts cannot be combined with -n (--bytes)");
        return fail();
    }
    // The report may still be "-" while one input is "-".
    if (operands[0] == "-" && operands[1] == "-") {
        out.error = CliText::tr("standard input ('-') can be only one of FILE1 and FILE2");
        return fail();
    }
    out.file1 = operands[0];
    out.file2 = operands[1];
    out.report = operands[2];
    return out;
}

// The same parse, with the error text copied out and success as a bool.
bool CliArguments::parse(const std::vector<std::string>& args, CliArguments& out,
                         std::string& error) {
    out = parse(args);
    error = out.error;
    return out.action != Action::UsageError;
}

const char* CliArguments::helpText() {
    // The whole text goes through CliText::tr as one message, so a translation replaces all of it
    // at once.
    return CliText::tr(
        "Usage: kvirlon-cli [OPTION]... FILE1 FILE2 REPORT\n"
        "Compare FILE1 and FILE2 byte by byte and write every offset at which they\n"
        "differ to the text file REPORT, in the layout of the Kvirlon window.\n"
        "FILE1 or FILE2 may be '-' (standard input), REPORT '-' (standard output).\n"
        "\n"
        "  -i, --ignore-initial=SKIP  skip the first SKIP bytes of both files\n"
        "  -i, --ignore-initial=SKIP1:SKIP2\n"
        "                             skip the first SKIP1 bytes of FILE1 and the\n"
        "                             first SKIP2 bytes of FILE2\n"
        "  -n, --bytes=LIMIT          compare at most LIMIT bytes\n"
        "  -s, --quiet, --silent      write nothing to standard error but errors\n"
        "      --no-ascii             leave out the character column\n"
        "      --no-hex               leave out the hexadecimal column\n"
        "      --no-dec               leave out the decimal column\n"
        "      --no-bin               leave out the binary column\n"
        "      --codepage=CODEPAGE    write the report in code page 866 (the default;\n"
        "                             it acts only together with the character\n"
        "                             column), 1251, or utf-8\n"
        "      --shifts[=BOUND]       find bytes inserted into FILE2 or deleted from\n"
        "                             FILE1, up to BOUND bytes each (default 64K), and\n"
        "                             compare on past them; every report line gets the\n"
        "                             offset in FILE2, each such range a line of its own\n"
        "  -h, --help                 show this help and exit\n"
        "  -V, --version              show the version and exit\n"
        "\n"
        "SKIP and LIMIT are byte counts up to 2^63-1: decimal, octal after a\n"
        "leading 0, hexadecimal after 0x; a multiplier may follow: kB 1000,\n"
        "K 1024, MB 1000*1000, M 1024*1024, and so on for G, T, P, E (GB, GiB, ...).\n"
        "BOUND takes the same multipliers; it is 1 to 1G. --shifts cannot be\n"
        "combined with -n.\n"
        "The report's offsets are FILE1's, counted from its start, also with -i\n"
        "(with --shifts, each file's own).\n"
        "Both files are only read, each to its real end. Pipes, FIFOs and\n"
        "character devices are read as streams and compared as their bytes\n"
        "arrive, until either ends. Report lines end in CR LF.\n"
        "\n"
        "Exit status is 0 if the files are the same, 1 if they differ (in a byte\n"
        "or in length; with --shifts: if the report lists anything), 2 if trouble;\n"
        "128+N after signal N (130 after Ctrl+C).\n");
}

}  // namespace kvirlon
