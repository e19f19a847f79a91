// The command-line parser of kvirlon-cli on any argument list (the input
// split at NUL bytes), held against expectations of its own:
//   - it keeps no state: the same arguments give the same answer twice;
//   - a second, separately written reading of the whole grammar (below)
//     accepts and refuses the same lists, with the same reason, and reads
//     every option and operand the same, so that a misreading the parser
//     is consistent in (two options swapped, a value taken for another
//     option's) still shows;
//   - a refusal comes with a reason of one line (unless it quotes an
//     argument that holds a line break);
//   - what it accepted, written out again in one plain form (long options
//     with '=', decimal counts, "--" before the operands), parses to the
//     same options: nothing is lost or misread between the forms;
//   - every argument read as a byte count gives what a second, separately
//     written reading of the count grammar gives.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cliarguments.h"
#include "fuzzsupport.h"

namespace {

using kvirlon::CliArguments;
using kvirlon::fuzz::require;

// The byte-count grammar read another way: blanks, '+', a number in the
// base its prefix names (std::from_chars), then a multiplier looked up by
// its whole text. Nothing above 2^63 - 1.
std::optional<std::uint64_t> referenceSize(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    if (text.starts_with('+')) text.remove_prefix(1);
    int base = 10;
    if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        std::string_view("0123456789abcdefABCDEF").find(text[2]) != std::string_view::npos) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('0')) {
        base = 8;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || value > INT64_MAX) return std::nullopt;
    const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
    if (suffix.empty()) return value;

    constexpr std::string_view kLetters = "KMGTPEZY";
    for (std::size_t power = 0; power < kLetters.size(); ++power) {
        const std::string letter(1, kLetters[power]);
        std::vector<std::string> names{letter, letter + "iB", letter + "B", letter + "D"};
        if (power == 0) names.insert(names.end(), {"k", "kiB", "kB", "kD"});
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (suffix != names[n]) continue;
            const unsigned __int128 unit = (n % 4 < 2) ? 1024 : 1000;
            unsigned __int128 total = value;
            for (std::size_t p = 0; p <= power && total <= INT64_MAX; ++p) total *= unit;
            if (total > INT64_MAX) return std::nullopt;
            return static_cast<std::uint64_t>(total);
        }
    }
    return std::nullopt;
}

// The whole command line read another way, from its description: the
// options as a table of what each one sets, long names matched by prefix
// over that table, short ones bundled, and the checks on the operands in
// the order the description gives them. The counts go through
// referenceSize, so nothing of the parser under test is used.
struct Reading {
    bool ok = true;
    std::string reason;
    enum class What { Compare, Help, Version } what = What::Compare;
    bool quiet = false, ascii = true, hex = true, dec = true, bin = true;
    enum class Page { Dos, Windows, Unicode } page = Page::Dos;
    std::uint64_t skip1 = 0, skip2 = 0;
    std::optional<std::uint64_t> bytes;
    std::optional<std::uint64_t> shiftBound;
    std::vector<std::string> operands;
};

enum class Takes { Nothing, Value, OptionalValue };

struct LongOption {
    std::string_view name;
    char letter;  // the short name, 0 for none
    Takes takes;
};

// "silent" is the same option as "quiet".
constexpr std::array<LongOption, 12> kLongOptions{{{"help", 'h', Takes::Nothing},
                                                   {"version", 'V', Takes::Nothing},
                                                   {"quiet", 's', Takes::Nothing},
                                                   {"silent", 's', Takes::Nothing},
                                                   {"ignore-initial", 'i', Takes::Value},
                                                   {"bytes", 'n', Takes::Value},
                                                   {"codepage", 'c', Takes::Value},
                                                   {"no-ascii", 'a', Takes::Nothing},
                                                   {"no-hex", 'x', Takes::Nothing},
                                                   {"no-dec", 'd', Takes::Nothing},
                                                   {"no-bin", 'b', Takes::Nothing},
                                                   {"shifts", 'S', Takes::OptionalValue}}};
// Letters a user may type after a single '-' (the table's other letters
// only tell the options apart).
constexpr std::string_view kShortLetters = "hVsin";

std::string inQuotes(std::string_view s) {
    return "'" + std::string(s) + "'";
}

// Sets what option `letter` (as kLongOptions names it) means; value is its
// text when it has one. False, with the reason, when the value is refused.
bool take(Reading& r, char letter, std::string_view longName, std::string_view value,
          bool hasValue) {
    const auto badValue = [&] {
        r.reason = "invalid --" + std::string(longName) + " value " + inQuotes(value);
        return false;
    };
    switch (letter) {
        case 'h':
            r.what = Reading::What::Help;
            return true;
        case 'V':
            r.what = Reading::What::Version;
            return true;
        case 's':
            r.quiet = true;
            return true;
        case 'a':
            r.ascii = false;
            return true;
        case 'x':
            r.hex = false;
            return true;
        case 'd':
            r.dec = false;
            return true;
        case 'b':
            r.bin = false;
            return true;
        case 'c':
            if (value == "866")
                r.page = Reading::Page::Dos;
            else if (value == "1251")
                r.page = Reading::Page::Windows;
            else if (value == "utf-8" || value == "UTF-8" || value == "utf8" || value == "UTF8")
                r.page = Reading::Page::Unicode;
            else {
                r.reason = "invalid code page " + inQuotes(value) + " (866, 1251 or utf-8)";
                return false;
            }
            return true;
        case 'n': {
            const auto n = referenceSize(value);
            if (!n) return badValue();
            r.bytes = n;
            return true;
        }
        case 'i': {
            const std::size_t colon = value.find(':');
            const auto first = referenceSize(value.substr(0, colon));
            const auto second =
                colon == std::string_view::npos ? first : referenceSize(value.substr(colon + 1));
            if (!first || !second) return badValue();
            r.skip1 = *first;
            r.skip2 = *second;
            return true;
        }
        case 'S': {
            const auto n = hasValue ? referenceSize(value) : std::optional<std::uint64_t>(65536);
            if (!n || *n == 0 || *n > (std::uint64_t{1} << 30)) return badValue();
            r.shiftBound = n;
            return true;
        }
    }
    return false;
}

Reading referenceParse(const std::vector<std::string>& args) {
    Reading r;
    const auto refuse = [&r](std::string reason) {
        r.ok = false;
        r.reason = std::move(reason);
        return r;
    };
    bool onlyOperands = false;
    // Help and version end the reading where they stand.
    for (std::size_t k = 0; k < args.size() && r.what == Reading::What::Compare; ++k) {
        const std::string_view arg = args[k];
        const bool option = !onlyOperands && arg.size() > 1 && arg.front() == '-';
        if (!option) {
            r.operands.emplace_back(arg);
        } else if (arg == "--") {
            onlyOperands = true;
        } else if (arg.starts_with("--")) {
            const std::string_view body = arg.substr(2);
            const std::size_t eq = body.find('=');
            const std::string_view name = body.substr(0, eq);
            const LongOption* match = nullptr;
            bool exact = false, twoMeanings = false;
            for (const LongOption& o : kLongOptions) {
                if (name.empty() || !o.name.starts_with(name) || exact) continue;
                if (o.name == name) {
                    match = &o;
                    exact = true;
                    twoMeanings = false;
                } else if (!match) {
                    match = &o;
                } else if (match->letter != o.letter) {
                    twoMeanings = true;
                }
            }
            if (twoMeanings)
                return refuse("option " + inQuotes("--" + std::string(name)) + " is ambiguous");
            if (!match) return refuse("unrecognized option " + inQuotes(arg));
            const std::string shown = inQuotes("--" + std::string(match->name));
            std::string_view value;
            const bool hasValue = eq != std::string_view::npos;
            if (hasValue && match->takes == Takes::Nothing)
                return refuse("option " + shown + " doesn't allow an argument");
            if (hasValue) {
                value = body.substr(eq + 1);
            } else if (match->takes == Takes::Value) {
                if (k + 1 >= args.size())
                    return refuse("option " + shown + " requires an argument");
                value = args[++k];
            }
            if (!take(r, match->letter, match->name, value, hasValue)) return refuse(r.reason);
        } else {
            for (std::size_t j = 1; j < arg.size() && r.what == Reading::What::Compare; ++j) {
                const char letter = arg[j];
                const auto named =
                    std::find_if(kLongOptions.begin(), kLongOptions.end(),
                                 [letter](const LongOption& o) { return o.letter == letter; });
                if (kShortLetters.find(letter) == std::string_view::npos)
                    return refuse("invalid option -- " + inQuotes(std::string(1, letter)));
                std::string_view value;
                if (named->takes == Takes::Value) {
                    if (j + 1 < arg.size())
                        value = arg.substr(j + 1);
                    else if (k + 1 < args.size())
                        value = args[++k];
                    else
                        return refuse("option requires an argument -- " +
                                      inQuotes(std::string(1, letter)));
                    j = arg.size();
                }
                if (!take(r, letter, named->name, value, true)) return refuse(r.reason);
            }
        }
    }
    if (r.what != Reading::What::Compare) return r;
    if (r.operands.empty()) return refuse("missing operand");
    if (r.operands.size() < 3)
        return refuse("missing operand after " + inQuotes(r.operands.back()));
    if (r.operands.size() > 3) return refuse("extra operand " + inQuotes(r.operands[3]));
    if (r.bytes && r.shiftBound) return refuse("--shifts cannot be combined with -n (--bytes)");
    if (r.operands[0] == "-" && r.operands[1] == "-")
        return refuse("standard input ('-') can be only one of FILE1 and FILE2");
    return r;
}

// Whether the parser's answer is the reading's.
bool readsAsReference(bool ok, const std::string& error, const CliArguments& a, const Reading& r) {
    if (ok != r.ok) return false;
    if (!ok) return error == r.reason;
    switch (r.what) {
        case Reading::What::Help:
            return a.action == CliArguments::Action::Help;
        case Reading::What::Version:
            return a.action == CliArguments::Action::Version;
        case Reading::What::Compare:
            break;
    }
    const CliArguments::Codepage page = r.page == Reading::Page::Dos ? CliArguments::Codepage::Cp866
                                        : r.page == Reading::Page::Windows
                                            ? CliArguments::Codepage::Cp1251
                                            : CliArguments::Codepage::Utf8;
    const bool skipsDiffer = r.skip2 != r.skip1;
    const bool sameSecondSkip =
        a.skip2.has_value() == skipsDiffer && (!skipsDiffer || *a.skip2 == r.skip2);
    const bool sameShifts = a.shifts.has_value() == r.shiftBound.has_value() &&
                            (!a.shifts || *a.shifts == *r.shiftBound);
    return a.action == CliArguments::Action::Compare && a.quiet == r.quiet &&
           a.rep.ascii == r.ascii && a.rep.hex == r.hex && a.rep.dec == r.dec &&
           a.rep.bin == r.bin && a.codepage == page && a.skip == r.skip1 && sameSecondSkip &&
           a.limit == r.bytes && sameShifts && a.file1 == r.operands[0] &&
           a.file2 == r.operands[1] && a.report == r.operands[2];
}

// Accepted options written out in one plain form.
std::vector<std::string> rendered(const CliArguments& a) {
    if (a.action == CliArguments::Action::Help) return {"--help"};
    if (a.action == CliArguments::Action::Version) return {"--version"};
    std::vector<std::string> args;
    if (a.quiet) args.emplace_back("--quiet");
    if (!a.rep.ascii) args.emplace_back("--no-ascii");
    if (!a.rep.hex) args.emplace_back("--no-hex");
    if (!a.rep.dec) args.emplace_back("--no-dec");
    if (!a.rep.bin) args.emplace_back("--no-bin");
    switch (a.codepage) {
        case CliArguments::Codepage::Cp866:
            args.emplace_back("--codepage=866");
            break;
        case CliArguments::Codepage::Cp1251:
            args.emplace_back("--codepage=1251");
            break;
        case CliArguments::Codepage::Utf8:
            args.emplace_back("--codepage=utf-8");
            break;
    }
    std::string skip = "--ignore-initial=" + std::to_string(a.skip);
    if (a.skip2) skip += ":" + std::to_string(*a.skip2);
    args.push_back(skip);
    if (a.limit) args.push_back("--bytes=" + std::to_string(*a.limit));
    if (a.shifts) args.push_back("--shifts=" + std::to_string(*a.shifts));
    args.insert(args.end(), {"--", a.file1, a.file2, a.report});
    return args;
}

// For help and version only the action counts.
bool sameOptions(const CliArguments& x, const CliArguments& y) {
    if (x.action != y.action) return false;
    if (x.action != CliArguments::Action::Compare) return true;
    return x.rep == y.rep && x.codepage == y.codepage && x.quiet == y.quiet && x.skip == y.skip &&
           x.skip2 == y.skip2 && x.limit == y.limit && x.shifts == y.shifts && x.file1 == y.file1 &&
           x.file2 == y.file2 && x.report == y.report;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvirlon::fuzz::Input in(data, size);
    std::vector<std::string> args;
    while (!in.rest().empty() && args.size() < 16) args.emplace_back(in.field());

    for (const std::string& arg : args) {
        // The whole argument, and the value parts of "-iVALUE", "--opt=VALUE"
        // and "SKIP1:SKIP2".
        const std::string_view whole(arg);
        std::vector<std::string_view> texts{whole,
                                            whole.substr(std::min<std::size_t>(2, arg.size()))};
        if (const std::size_t eq = whole.find('='); eq != std::string_view::npos)
            texts.push_back(whole.substr(eq + 1));
        for (std::size_t k = 0, n = texts.size(); k < n; ++k)
            if (const std::size_t colon = texts[k].find(':'); colon != std::string_view::npos)
                texts.insert(texts.end(), {texts[k].substr(0, colon), texts[k].substr(colon + 1)});
        for (const std::string_view text : texts)
            require(CliArguments::parseSize(text) == referenceSize(text),
                    "a byte count read differently by the reference", text);
    }

    CliArguments first, second;
    std::string error1, error2;
    const bool ok1 = CliArguments::parse(args, first, error1);
    const bool ok2 = CliArguments::parse(args, second, error2);
    require(ok1 == ok2 && error1 == error2 && sameOptions(first, second),
            "two parses of the same arguments differ");
    require(readsAsReference(ok1, error1, first, referenceParse(args)),
            "the arguments read otherwise by the reference", ok1 ? "accepted" : error1);
    if (!ok1) {
        require(!error1.empty(), "a refusal without a reason");
        bool argumentWithLineBreak = false;
        for (const std::string& arg : args)
            argumentWithLineBreak |= arg.find('\n') != std::string::npos;
        require(argumentWithLineBreak || error1.find('\n') == std::string::npos,
                "a reason of more than one line", error1);
        return 0;
    }

    CliArguments again;
    std::string error3;
    require(CliArguments::parse(rendered(first), again, error3),
            "the accepted options written out again are refused", error3);
    require(sameOptions(first, again), "the accepted options written out again parse otherwise");
    return 0;
}
