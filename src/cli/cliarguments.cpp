#include "cliarguments.h"

namespace kvirlon {

bool CliArguments::parse(const std::vector<std::string>& args, CliArguments& out,
                         std::string& error) {
    out = CliArguments{};
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        if (optionsEnded || a == "-" || a.rfind("--", 0) != 0) {
            files.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help") {
            out.action = Action::Help;
            return true;
        } else if (a == "--version") {
            out.action = Action::Version;
            return true;
        } else if (a == "--no-ascii") {
            out.options.rep.ascii = false;
        } else if (a == "--no-hex") {
            out.options.rep.hex = false;
        } else if (a == "--no-dec") {
            out.options.rep.dec = false;
        } else if (a == "--no-bin") {
            out.options.rep.bin = false;
        } else if (a == "--codepage" || a.rfind("--codepage=", 0) == 0) {
            std::string value;
            if (a == "--codepage") {
                if (k + 1 == args.size()) {
                    error = "option '--codepage' needs a value (866 or 1251)";
                    return false;
                }
                value = args[++k];
            } else {
                value = a.substr(11);
            }
            if (value == "866") {
                out.options.dosCyr = true;
            } else if (value == "1251") {
                out.options.dosCyr = false;
            } else {
                error = "invalid code page '" + value + "' (866 or 1251)";
                return false;
            }
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    if (files.size() != 3) {
        error = files.size() < 3 ? "missing operand: FILE1 FILE2 REPORT are needed"
                                 : "extra operand '" + files[3] + "'";
        return false;
    }
    out.file1 = files[0];
    out.file2 = files[1];
    out.report = files[2];
    return true;
}

const char* CliArguments::helpText() {
    return "Usage: kvirlon-cli [OPTION]... FILE1 FILE2 REPORT\n"
           "Compare FILE1 and FILE2 byte by byte over their common length and write\n"
           "every offset at which they differ to the text file REPORT (\"-\": standard\n"
           "output), in the same layout as the Kvirlon window.\n"
           "\n"
           "  --no-ascii         leave out the character column\n"
           "  --no-hex           leave out the hexadecimal column\n"
           "  --no-dec           leave out the decimal column\n"
           "  --no-bin           leave out the binary column\n"
           "  --codepage=866     write the report in code page 866 (the default; it acts\n"
           "                     only together with the character column)\n"
           "  --codepage=1251    write the report in code page 1251\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Both files are opened for reading and writing but never written, so\n"
           "read-only files cannot be compared. Report lines end in CR LF. When the\n"
           "lengths differ, standard error tells how many bytes of the longer file\n"
           "were not compared. A progress bar shows on standard error when it is a\n"
           "terminal. Ctrl+C stops the comparison; the report is still closed properly.\n"
           "\n"
           "Exit status: 0 no difference, 1 differences found, 2 trouble,\n"
           "130 interrupted.\n";
}

}  // namespace kvirlon
