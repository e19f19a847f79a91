// The profile file reader on any file content and any section and key name
// (input: section NUL key NUL content). It never fails, and it finds what a
// second, separately written reader of the file's lines finds (below): the
// same value, or nothing where that reader finds nothing. A file with a
// byte-order mark is held to the second reader where its text is ASCII
// (the same bytes in 1251); elsewhere only to giving a value of one line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "profilefile.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view withoutBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[k]) != lower(b[k])) return false;
    }
    return true;
}

bool validName(std::string_view name, char forbidden, bool isKey) {
    if (name.empty() || withoutBlanks(name) != name) return false;
    if (isKey && (name.front() == '[' || name.front() == ';')) return false;
    for (const char c : name)
        if (c == '\r' || c == '\n' || c == '\0' || c == forbidden) return false;
    return true;
}

// The value of key in section in the 8-bit text of a profile, read line by
// line as the format is described: the first section of the name, the
// first key of the name in it, the value without blanks and one pair of
// matching quotes.
std::optional<std::string> referenceValue(std::string_view text, std::string_view section,
                                          std::string_view key) {
    if (!validName(section, ']', false) || !validName(key, '=', true)) return std::nullopt;
    enum class Place { BeforeAnySection, InOtherSection, InWantedSection, PastWantedSection };
    Place place = Place::BeforeAnySection;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        if (end == std::string_view::npos) {
            text = {};
        } else {
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            text.remove_prefix(end + (crlf ? 2 : 1));
        }
        line = withoutBlanks(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            const bool wanted = sameName(withoutBlanks(line.substr(1, close - 1)), section);
            if (place == Place::InWantedSection) place = Place::PastWantedSection;
            if (place != Place::PastWantedSection)
                place = wanted ? Place::InWantedSection : Place::InOtherSection;
            continue;
        }
        if (place != Place::InWantedSection) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !sameName(withoutBlanks(line.substr(0, eq)), key))
            continue;
        std::string_view value = withoutBlanks(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == value.back() &&
            (value.front() == '"' || value.front() == '\''))
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::nullopt;
}

bool ascii(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The 8-bit text of a file whose byte-order mark is followed by ASCII
// characters only (in UTF-8 or UTF-16 of either order); nothing otherwise.
std::optional<std::string> asciiText(std::string_view content) {
    if (content.starts_with("\xEF\xBB\xBF")) {
        content.remove_prefix(3);
        return ascii(content) ? std::optional<std::string>(content) : std::nullopt;
    }
    const bool little = content.starts_with("\xFF\xFE");
    content.remove_prefix(2);
    if (content.size() % 2 != 0) return std::nullopt;
    std::string text;
    for (std::size_t k = 0; k < content.size(); k += 2) {
        const char low = content[k + (little ? 0 : 1)], high = content[k + (little ? 1 : 0)];
        if (high != 0 || static_cast<unsigned char>(low) >= 0x80) return std::nullopt;
        text.push_back(low);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kvirlon::fuzz::require;
    kvirlon::fuzz::Input in(data, size);
    const std::string section(in.field()), key(in.field());
    const std::string content(in.rest());
    kvirlon::fuzz::writeScratch(content);

    const std::string fallback = "<no value>";
    const std::string value =
        kvirlon::ProfileFile(kvirlon::fuzz::scratchFile()).readString(section, key, fallback);
    require(value.find_first_of("\r\n") == std::string::npos, "a value with a line end", value);

    std::optional<std::string> text(content);
    if (kvirlon::fuzz::hasByteOrderMark(content))
        text = ascii(section) && ascii(key) ? asciiText(content) : std::nullopt;
    if (!text) return 0;
    const std::optional<std::string> expected = referenceValue(*text, section, key);
    require(value == expected.value_or(fallback), "a value read otherwise by the reference",
            value + " | " + expected.value_or("(nothing)"));
    return 0;
}
