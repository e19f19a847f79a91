// The profile file writer on any file content and any section, key and
// value (input: section NUL key NUL value NUL content). Afterwards the
// value reads back (cut at its first CR, LF or NUL), and the file differs
// from before in one line only: the key's line with a new value after its
// '=', or a new key line (after a new section line) added. A name that is
// not valid is refused and the file left as it was.
//
// A file with a byte-order mark is held to the same rule in its own code
// units (UTF-8 bytes, UTF-16 units in the mark's order): it keeps its mark
// (and a UTF-16 file its odd last byte), the lines compared unit by unit,
// the names looked for as they stand in that form.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "blank.h"
#include "cp1251.h"
#include "fuzzsupport.h"
#include "profilefile.h"

namespace {

using kvirlon::fuzz::require;

bool isBlank(char c) {
    return kvirlon::Blank::is(c);
}

bool validName(std::string_view name, char forbidden) {
    if (name.empty() || isBlank(name.front()) || isBlank(name.back())) return false;
    for (const char c : name)
        if (c == '\r' || c == '\n' || c == '\0' || c == forbidden) return false;
    return true;
}

// The lines of a text of code units, each with its line end (CR LF, LF or
// CR).
template <class Units>
std::vector<Units> linesOf(const Units& text) {
    std::vector<Units> lines;
    Units line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        line += text[i];
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf) line += text[++i];
        if (text[i] == '\r' || text[i] == '\n') lines.push_back(std::move(line)), line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

template <class Units>
Units lineEnd(const Units& line) {
    std::size_t at = 0;
    while (at < line.size() && line[at] != '\r' && line[at] != '\n') ++at;
    return line.substr(at);
}

template <class Units>
Units unitsOf(std::string_view ascii) {
    return Units(ascii.begin(), ascii.end());
}

// True when `after` is `before` with one key line's value changed, or with
// one key line (and a section line before it) added; the names as they
// stand in the file's units.
template <class Units>
bool oneLineChanged(const Units& before, const Units& after, const Units& section,
                    const Units& key) {
    const std::vector<Units> a = linesOf(before), b = linesOf(after);
    const Units crlf = unitsOf<Units>("\r\n");
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t removed = a.size() - head - tail, added = b.size() - head - tail;
    if (removed == 0 && added == 0) return true;  // the same value again
    if (removed == 1 && added == 1) {
        const Units& old = a[head];
        const Units& now = b[head];
        const std::size_t eq = old.find('=');
        return eq != Units::npos && now.compare(0, eq + 1, old, 0, eq + 1) == 0 &&
               lineEnd(old) == lineEnd(now);
    }
    if (removed == 0 && (added == 1 || added == 2)) {
        const Units& keyLine = b[head + added - 1];
        if (keyLine.rfind(key + unitsOf<Units>("="), 0) != 0 || lineEnd(keyLine) != crlf)
            return false;
        return added == 1 || b[head] == unitsOf<Units>("[") + section + unitsOf<Units>("]") + crlf;
    }
    return false;
}

enum class Form { Utf8, Utf16Le, Utf16Be };

std::optional<Form> formOf(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return Form::Utf8;
    if (bytes.starts_with("\xFF\xFE")) return Form::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return Form::Utf16Be;
    return std::nullopt;
}

std::size_t markSize(Form form) {
    return form == Form::Utf8 ? 3 : 2;
}

// A UTF-16 file's odd last byte, else nothing.
std::string_view oddByte(std::string_view bytes, Form form) {
    const bool odd = form != Form::Utf8 && (bytes.size() - markSize(form)) % 2 != 0;
    return odd ? bytes.substr(bytes.size() - 1) : std::string_view();
}

// The content after the mark as code units of its form.
std::u16string unitsOf(std::string_view bytes, Form form) {
    bytes.remove_prefix(markSize(form));
    std::u16string units;
    if (form == Form::Utf8) {
        for (const char c : bytes) units.push_back(static_cast<unsigned char>(c));
        return units;
    }
    for (std::size_t k = 0; k + 1 < bytes.size(); k += 2) {
        const unsigned first = static_cast<unsigned char>(bytes[k]);
        const unsigned second = static_cast<unsigned char>(bytes[k + 1]);
        units.push_back(static_cast<char16_t>(form == Form::Utf16Le ? first | second << 8
                                                                    : first << 8 | second));
    }
    return units;
}

// A 1251 name as it stands in a file of the form: its UTF-8 bytes, or its
// UTF-16 units (1251 has only characters of the basic plane, so each is
// one unit, from at most three UTF-8 bytes).
std::u16string nameIn(std::string_view name1251, Form form) {
    const std::string utf8 = kvirlon::Cp1251::toUtf8(name1251);
    std::u16string units;
    // The payload bits of a continuation byte.
    const auto tail = [&utf8](std::size_t at) {
        return static_cast<unsigned char>(utf8[at]) & 0x3Fu;
    };
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        const unsigned c = static_cast<unsigned char>(utf8[k]);
        if (form == Form::Utf8 || c < 0x80) {
            units.push_back(static_cast<char16_t>(c));
        } else if (c < 0xE0) {
            units.push_back(static_cast<char16_t>((c & 0x1F) << 6 | tail(k + 1)));
            k += 1;
        } else {
            units.push_back(
                static_cast<char16_t>((c & 0x0F) << 12 | tail(k + 1) << 6 | tail(k + 2)));
            k += 2;
        }
    }
    return units;
}

// The check of a written file without a mark, byte for byte.
void checkPlain(const std::string& before, const std::string& after, const std::string& section,
                const std::string& key) {
    // A last line without a line end gets one before a line is added after it.
    const bool openEnd = !before.empty() && before.back() != '\n' && before.back() != '\r';
    require(oneLineChanged(before, after, section, key) ||
                (openEnd && oneLineChanged(before + "\r\n", after, section, key)),
            "more than the key's line changed", after);
}

// The same check in the code units of a file with a mark.
void checkMarked(const std::string& before, const std::string& after, Form form,
                 const std::string& section, const std::string& key) {
    require(formOf(after) == form, "the byte-order mark changed", after);
    require(oddByte(before, form) == oddByte(after, form), "the odd last byte changed", after);
    const std::u16string a = unitsOf(before, form), b = unitsOf(after, form);
    const std::u16string s = nameIn(section, form), k = nameIn(key, form);
    const bool openEnd = !a.empty() && a.back() != '\n' && a.back() != '\r';
    require(oneLineChanged(a, b, s, k) || (openEnd && oneLineChanged(a + u"\r\n", b, s, k)),
            "more than the key's line changed", after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvirlon::fuzz::Input in(data, size);
    const std::string section(in.field()), key(in.field()), value(in.field());
    const std::string before(in.rest());
    const std::optional<Form> form = formOf(before);
    kvirlon::fuzz::writeScratch(before);
    kvirlon::ProfileFile file(kvirlon::fuzz::scratchFile());

    const bool valid =
        validName(section, ']') && validName(key, '=') && key.front() != '[' && key.front() != ';';
    try {
        file.writeString(section, key, value);
    } catch (const std::invalid_argument&) {
        require(!valid, "a valid name refused", section + " / " + key);
        require(kvirlon::fuzz::readScratch() == before, "a refused write changed the file");
        return 0;
    }
    require(valid, "a name that is not valid accepted", section + " / " + key);

    const std::string cut = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
    const std::string read = file.readString(section, key, "<no value>\r\n");
    require(read == cut, "the written value does not read back", read);

    const std::string after = kvirlon::fuzz::readScratch();
    if (form)
        checkMarked(before, after, *form, section, key);
    else
        checkPlain(before, after, section, key);
    return 0;
}
