/*
 * Turns the command line into a WindowArguments action with absolute paths, and supplies the help
 * text and the notice about files that --open could not take. parse scans options until "--",
 * gathers operands, then applies the --open and --view limits. print writes a text and reports a
 * failed write or close on the error descriptor.
 */
#include "windowarguments.h"

#include "filedescriptor.h"
#include "hexrow.h"

#include <cerrno>
#include <cstring>

namespace kvirlon {

namespace {

std::string absolute(const std::string& path, const std::string& cwd) {
    // parse refuses empty operands before calling this. Example: "a" with cwd "/home/u" gives
    // "/home/u/a", and with cwd "/" gives "/a".
    if (path.front() == '/') return path;
    if (cwd.empty() || cwd.back() == '/') return cwd + path;
    return cwd + '/' + path;
}

}  // namespace

int WindowArguments::print(const std::string& text, int out, int err) {
    FileDescriptor output(out);
    const bool written = output.writeAll(text);
    int error = errno;
    // Closing out is part of success: a failed close also yields status 2.
    const bool closed = output.close();
    if (written && closed) return 0;
    // When the write succeeded, the failure came from close, so close's errno is reported instead
    // of the write's.
    if (written) error = errno;
    FileDescriptor messages(err);
    messages.writeAll(std::string("kvirlon: write error: ") + std::strerror(error) + "\n");
    // release leaves err open; only the output descriptor is taken over and closed.
    messages.release();
    return 2;
}

bool WindowArguments::parse(const std::vector<std::string>& args, const std::string& cwd,
                            WindowArguments& out, std::string& error) {
    out = WindowArguments{};
    bool optionsEnded = false;
    bool view = false;
    bool open = false;
    std::vector<std::string> operands;
    for (const std::string& a : args) {
        // After "--", every argument, even "--help" or "-x", is an operand.
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && a == "--help") {
            // --help and --version return at once, so later arguments are not looked at: "--help
            // -x" shows help.
            out = WindowArguments{};
            out.action = Action::Help;
            return true;
        } else if (!optionsEnded && a == "--version") {
            out = WindowArguments{};
            out.action = Action::Version;
            return true;
        } else if (!optionsEnded && a == "--view") {
            view = true;
        } else if (!optionsEnded && a == "--open") {
            open = true;
        } else if (!optionsEnded && a.size() > 1 && a.front() == '-') {
            error = "unknown option '" + a + "'";
            return false;
        } else if (a.empty()) {
            error = "empty file name";
            return false;
        } else {
            operands.push_back(a);
        }
    }
    // --open takes any number of files; otherwise three paths at most.
    if (!open && operands.size() > 3) {
        error = "extra operand '" + operands[3] + "'";
        return false;
    }
    if (view && open) {
        error = "--view and --open cannot be used together";
        return false;
    }
    // Example: --open a b c d keeps a and b as files and puts c and d in notTaken.
    if (open && operands.size() > 2) {
        for (std::size_t i = 2; i < operands.size(); ++i)
            out.notTaken.push_back(absolute(operands[i], cwd));
        operands.resize(2);
    }
    if (view) {
        if (operands.size() < 2) {
            error = "--view needs FILE1 FILE2 [OFFSET]";
            return false;
        }
        // The offset is optional; without it out.offset keeps the value from the WindowArguments{}
        // reset at the top.
        if (operands.size() == 3 && !HexRow::parseOffset(operands[2], out.offset)) {
            error = "invalid offset '" + operands[2] + "'";
            return false;
        }
        operands.resize(2);
        out.action = Action::View;
    }
    for (const std::string& path : operands) out.files.push_back(absolute(path, cwd));
    return true;
}

std::string WindowArguments::notTakenNotice() const {
    if (notTaken.empty()) return {};
    constexpr std::size_t kNamed = 10;
    // The count adds back the two files that were taken: three not taken gives 5.
    std::string text = "Выбрано файлов: " + std::to_string(notTaken.size() + 2) +
                       ", а сравниваются два. В поля «Файл N 1» и «Файл N 2» взяты первые "
                       "два, остальные не взяты:";
    for (std::size_t i = 0; i < notTaken.size() && i < kNamed; ++i) text += "\n" + notTaken[i];
    // At most kNamed paths are listed: for 13 not taken, ten are named and the rest counted as 3.
    if (notTaken.size() > kNamed) text += "\n… и ещё " + std::to_string(notTaken.size() - kNamed);
    return text;
}

const char* WindowArguments::helpText() {
    return "Usage: kvirlon [FILE1 [FILE2 [REPORT]]]\n"
           "  or:  kvirlon --open [FILE]...\n"
           "  or:  kvirlon --view FILE1 FILE2 [OFFSET]\n"
           "Open the Kvirlon window, which compares two files byte by byte and\n"
           "writes every offset at which they differ to a text report.\n"
           "\n"
           "FILE1, FILE2 and REPORT fill the fields «Файл N 1», «Файл N 2» and\n"
           "«Результат» in place of the saved ones; the comparison starts only when\n"
           "«Сравнить» is pressed. When Kvirlon already runs for this user, the paths\n"
           "go to its window, which comes to the front; without paths, a second start\n"
           "only says that the program is already running.\n"
           "\n"
           "With --open (the desktop's \"Open with\"), the first two FILEs fill\n"
           "«Файл N 1» and «Файл N 2» and «Результат» keeps its path; when more are\n"
           "given, a box names the ones not taken.\n"
           "\n"
           "With --view, the window «Просмотр различий» shows FILE1 and FILE2 side by\n"
           "side from OFFSET on (decimal, or hex after 0x; 0 when not given); F3 finds\n"
           "the next difference, Shift+F3 the previous one. When Kvirlon already runs\n"
           "for this user, its window opens the viewer and this start ends.\n"
           "\n"
           "  --open             take the FILEs a desktop hands over: two at most\n"
           "  --view             open the difference viewer instead of the main window\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "  --                 end of options (for a path starting with '-')\n"
           "\n"
           "Exit status: 0 when the window has closed (or the paths went to the\n"
           "running window), 2 for a wrong command line or when the help or the\n"
           "version cannot be written.\n";
}

}  // namespace kvirlon
