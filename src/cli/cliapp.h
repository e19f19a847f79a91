#pragma once
// kvirlon-cli from start to exit status.
//
// Exit status: 0 when the report has no difference line, 1 when it has,
// 2 on a usage error, a failed check (the window's error box texts) or an
// I/O error (its text with the error report's full stop), 130 after Ctrl+C
// (the report still ends with its closing rule line). Messages go to
// standard error in UTF-8; besides them, the front end says there what the
// report leaves out: the bytes of the longer file that were not compared
// (like cmp's EOF note) and a one-line count of differing bytes.

#include <string>
#include <vector>

namespace kvirlon {

class CliApp {
public:
    // args: the arguments after the program name.
    static int run(const std::vector<std::string>& args);

    // The error report's text: a full stop is added unless the text is empty
    // or ends in "." or a character that sorts before it.
    static std::string errorReportText(const std::string& text);
};

}  // namespace kvirlon
