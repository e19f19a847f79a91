#pragma once
// The user's language for kvirlon-cli's messages (GNU gettext, text domain
// "kvirlon-cli"). The texts in the code are English; a catalogue per
// language translates them. The language is chosen as every GNU program
// chooses it: LANGUAGE (ignored under the C locale), then LC_ALL,
// LC_MESSAGES, LANG. Without a catalogue, or before init(), tr() gives the
// English text itself.

#include <initializer_list>
#include <string>
#include <string_view>

namespace kvirlon {

class CliText {
public:
    static constexpr const char* kDomain = "kvirlon-cli";

    // setlocale(LC_ALL, "") and binds the text domain to the catalogue
    // folder: <program folder>/../share/locale when it exists (an installed
    // program, wherever its prefix), otherwise the one the build wrote
    // (buildDir, known at compile time).
    static void init(const std::string& buildDir);

    // The translation of an English text (UTF-8 or the locale's encoding).
    static const char* tr(const char* english);
    // The same for a text that depends on a count (plural forms).
    static const char* tr(const char* one, const char* many, unsigned long long n);

    // text with %1 .. %9 replaced by args[0] .. args[8] ("%%" gives "%").
    static std::string format(std::string_view text, std::initializer_list<std::string> args);
};

}  // namespace kvirlon
