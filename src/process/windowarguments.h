#pragma once
// The command line of the windowed program:
//   kvirlon [FILE1 [FILE2 [REPORT]]]
//   kvirlon --open [FILE]...
//   kvirlon --view FILE1 FILE2 [OFFSET]
//   kvirlon --help | --version
// The paths fill «Файл N 1», «Файл N 2» and «Результат» once the settings
// are loaded; they are made absolute against the working folder (without
// looking at the file system, so a missing path is kept as it is given).
// --open takes the files a desktop hands over ("Open with", the desktop
// entry's %F): any number of them, of which only the first two fill
// «Файл N 1» and «Файл N 2»; the report field is never filled that way, and
// the others are kept aside for a notice, not refused.
// --view opens the difference viewer over FILE1 and FILE2 at OFFSET
// (decimal or 0x hex; 0 when not given) instead of the main window (or
// hands the request to the running window: see filehandoff.h).
// "--" ends the options, so a path may start with "-". Qt's own options
// (-style, -platform …) are not taken: everything is parsed before the
// application object exists, so that --help needs no display.

#include <cstdint>
#include <string>
#include <vector>

namespace kvirlon {

struct WindowArguments {
    enum class Action { Run, View, Help, Version };
    Action action = Action::Run;
    std::vector<std::string> files;     // Run: 0 to 3 absolute paths, in field order; View: 2
    std::uint64_t offset = 0;           // View: where the viewer opens
    std::vector<std::string> notTaken;  // Run with --open: the files after the second

    // For files given with --open beyond the second: a Russian notice
    // (UTF-8, the paths as given) that says only the first two were taken
    // and names the others (the first ten, then how many more). Empty when
    // every file was taken.
    std::string notTakenNotice() const;

    // Parses the arguments after the program name; relative paths are joined
    // to cwd. On a usage error (an unknown option, an empty path, more than
    // three paths without --open; --view without two paths, with more than
    // two paths and an offset, or with an offset that is not a number;
    // --view with --open) returns false with a
    // one-line description in error.
    static bool parse(const std::vector<std::string>& args, const std::string& cwd,
                      WindowArguments& out, std::string& error);

    static const char* helpText();

    // Writes text (the help or the version) to the descriptor out and
    // closes it. 0 when all went well; otherwise 2, after the line
    // "kvirlon: write error: <reason>" on the descriptor err (a full disk,
    // a closed or read-only descriptor, a failing close).
    static int print(const std::string& text, int out, int err);
};

}  // namespace kvirlon
