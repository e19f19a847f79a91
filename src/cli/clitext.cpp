/*
 * Binds gettext to kvirlon-cli's catalogues, wraps its lookups, and fills positional placeholders
 * in the translated texts. init() must run before tr() can return translations. The catalogue
 * folder is looked for relative to the running executable, so an installed copy finds its own
 * share/locale.
 */
#include "clitext.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace kvirlon {

void CliText::init(const std::string& buildDir) {
    std::setlocale(LC_ALL, "");
    std::error_code ec;
    // The Linux link to the running program; if it cannot be read, buildDir is kept.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string dir = buildDir;
    if (!ec) {
        const std::filesystem::path installed =
            exe.parent_path().parent_path() / "share" / "locale";
        if (std::filesystem::is_directory(installed, ec)) dir = installed.string();
    }
    ::bindtextdomain(kDomain, dir.c_str());
    ::textdomain(kDomain);
}

const char* CliText::tr(const char* english) {
    return ::dgettext(kDomain, english);
}

const char* CliText::tr(const char* one, const char* many, unsigned long long n) {
    return ::dngettext(kDomain, one, many, static_cast<unsigned long>(n));
}

std::string CliText::format(std::string_view text, std::initializer_list<std::string> args) {
    std::string out;
    out.reserve(text.size() + 32);
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (c == '%' && k + 1 < text.size()) {
            const char next = text[k + 1];
            if (next == '%') {
                out += '%';
                ++k;
                continue;
            }
            // A '%' followed by a digit beyond args, by another character, or at the very end is
            // copied as is: format("%1 of %3", {"a"}) gives "a of %3".
            const auto index = static_cast<std::size_t>(next - '1');
            if (next >= '1' && next <= '9' && index < args.size()) {
                out += *(args.begin() + index);
                ++k;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace kvirlon
