#pragma once
// The command line of kvirlon-cli:
//   kvirlon-cli [--no-ascii] [--no-hex] [--no-dec] [--no-bin]
//               [--codepage=866|1251] FILE1 FILE2 REPORT
// Defaults are the window's first-start options: all four representations,
// report converted to code page 866. "--" ends the options; REPORT "-" is
// standard output.

#include <string>
#include <vector>

#include "comparehost.h"

namespace kvirlon {

struct CliArguments {
    enum class Action { Compare, Help, Version };
    Action action = Action::Compare;
    RunOptions options{Representations{}, false, true};
    std::string file1, file2, report;

    // Parses the arguments after the program name. On a usage error returns
    // false with a one-line description in error.
    static bool parse(const std::vector<std::string>& args, CliArguments& out, std::string& error);

    static const char* helpText();
};

}  // namespace kvirlon
