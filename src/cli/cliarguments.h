#pragma once
// The command line of kvirlon-cli:
//   kvirlon-cli [OPTION]... FILE1 FILE2 REPORT
// in the manner of cmp: short options may be bundled (-s, -i SKIP, -iSKIP,
// -n LIMIT), long ones take "=VALUE" or the next argument (--shifts takes
// its optional BOUND only as "=BOUND": 1 to 1 GiB, 64 KiB without it; it
// cannot be combined with -n), and may be
// abbreviated while that is unambiguous, options and operands may come in
// any order, "--" ends the options, and "-" is an operand (standard input
// as FILE1 or FILE2, standard output as REPORT). Operands are taken exactly
// as given: no blanks are removed.
//
// Defaults are the window's first-start options: all four representations,
// report in code page 866.
//
// Parsing has no side effects: it prints nothing, exits nowhere and keeps
// no state between calls, so it can be called on any input (a fuzzer
// does). Error texts are translated through CliText::tr (the English text
// when no catalogue is bound).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comparehost.h"

namespace kvirlon {

struct CliArguments {
    enum class Action { Compare, Help, Version, UsageError };
    enum class Codepage { Cp866, Cp1251, Utf8 };

    Action action = Action::Compare;
    std::string error;  // UsageError: one line, without the program name
    Representations rep;
    Codepage codepage = Codepage::Cp866;
    bool quiet = false;                  // -s: only errors on standard error
    std::uint64_t skip = 0;              // -i: bytes skipped at the start of both files
    std::optional<std::uint64_t> skip2;  // -i SKIP1:SKIP2: file 2's own skip
    std::optional<std::uint64_t> limit;  // -n: at most this many bytes compared
    // --shifts[=BOUND]: shift-aware comparison, shifts of at most this many bytes.
    std::optional<std::size_t> shifts;
    std::string file1, file2, report;

    // The run's options: the representations, no pane, 866 only for Cp866.
    RunOptions runOptions() const;

    // argv[1] .. argv[argc - 1] (argv[0] is the program's name, as main()
    // gets them). Never fails: a usage error is Action::UsageError.
    static CliArguments parse(int argc, const char* const* argv);
    // The same for the arguments after the program's name.
    static CliArguments parse(const std::vector<std::string>& args);
    // The same, in the shape of a plain check: false on a usage error.
    static bool parse(const std::vector<std::string>& args, CliArguments& out, std::string& error);

    // A byte count as cmp takes it: after optional blanks and '+', digits in
    // decimal, in octal after a leading 0, or in hexadecimal after 0x or
    // 0X; optionally followed by a multiplier: kB or KD 1000, K or KiB
    // 1024, MB 1000^2, M or MiB 1024^2, and so on with G, T, P, E, Z, Y
    // ("k" is K). Nothing when the text is not of that form or the value is
    // above 2^63 - 1, the largest file offset.
    static std::optional<std::uint64_t> parseSize(std::string_view text);

    static const char* helpText();
};

}  // namespace kvirlon
