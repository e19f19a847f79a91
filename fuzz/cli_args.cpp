// The command-line parser of kvirlon-cli on any argument list (the input
// split at NUL bytes), held against expectations of its own:
//   - it keeps no state: the same arguments give the same answer twice;
//   - a refusal comes with a reason of one line (unless it quotes an
//     argument that holds a line break);
//   - what it accepted, written out again in one plain form (long options
//     with '=', decimal counts, "--" before the operands), parses to the
//     same options: nothing is lost or misread between the forms;
//   - every argument read as a byte count gives what a second, separately
//     written reading of the count grammar gives.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    args.insert(args.end(), {"--", a.file1, a.file2, a.report});
    return args;
}

// For help and version only the action counts.
bool sameOptions(const CliArguments& x, const CliArguments& y) {
    if (x.action != y.action) return false;
    if (x.action != CliArguments::Action::Compare) return true;
    return x.rep == y.rep && x.codepage == y.codepage && x.quiet == y.quiet && x.skip == y.skip &&
           x.skip2 == y.skip2 && x.limit == y.limit && x.file1 == y.file1 && x.file2 == y.file2 &&
           x.report == y.report;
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
