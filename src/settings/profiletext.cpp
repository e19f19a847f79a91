#include "profiletext.h"

#include <utility>

#include "cp1251.h"
#include "firstline.h"

namespace kvirlon {

namespace {

bool isBlank(char c) {
    return ProfileText::isBlank(c);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// A value that the reader would take without its outer quotes.
bool isQuotedPair(std::string_view v) {
    return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;       // keys only, without blanks and outer quotes
    std::size_t valueOffset = 0;  // keys only: offset in the line just past '='
};

ParsedLine parseLine(std::string_view line) {
    ParsedLine parsed;
    const std::string_view t = trim(line);
    if (t.empty() || t.front() == ';') return parsed;
    if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) return parsed;
        parsed.kind = LineKind::Section;
        parsed.name = trim(t.substr(1, close - 1));
        return parsed;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) return parsed;
    parsed.name = trim(t.substr(0, eq));
    if (parsed.name.empty()) return parsed;
    parsed.kind = LineKind::Key;
    parsed.value = trim(t.substr(eq + 1));
    if (isQuotedPair(parsed.value)) parsed.value = parsed.value.substr(1, parsed.value.size() - 2);
    parsed.valueOffset = static_cast<std::size_t>(t.data() - line.data()) + eq + 1;
    return parsed;
}

// One line of the text: its characters are [begin, end), its line end
// [end, next). CR LF, a lone LF or a lone CR end a line.
struct Line {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

Line lineAt(std::string_view text, std::size_t pos) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) return {pos, text.size(), text.size()};
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    return {pos, end, next};
}

// Where a key stands in a text, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    bool keyFound = false;
    Line keyLine{};               // when keyFound
    std::size_t valueOffset = 0;  // when keyFound
    std::string_view value;       // when keyFound
    Line lastLine{};              // when sectionFound: last non-blank line of the section
};

// Walks the lines one by one, without a list of them: a file of any size
// costs one pass up to the key (or to the end of its section).
KeyPlace findKey(std::string_view text, std::string_view section, std::string_view key) {
    KeyPlace place;
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = lineAt(text, pos);
        pos = line.next;
        const std::string_view chars = text.substr(line.begin, line.end - line.begin);
        const ParsedLine parsed = parseLine(chars);
        if (parsed.kind == LineKind::Section) {
            if (place.sectionFound) break;  // the section has ended
            if (equalsNoCase(parsed.name, section)) {
                place.sectionFound = true;
                place.lastLine = line;
            }
            continue;
        }
        if (!place.sectionFound) continue;
        if (!trim(chars).empty()) place.lastLine = line;
        if (parsed.kind == LineKind::Key && equalsNoCase(parsed.name, key)) {
            place.keyFound = true;
            place.keyLine = line;
            place.valueOffset = parsed.valueOffset;
            place.value = parsed.value;
            break;
        }
    }
    return place;
}

// The value as it goes on disk: cut at the first line break or NUL, and put
// between quotes when the reader would otherwise lose blanks or quotes.
std::string storedValue(std::string_view value) {
    value = firstLine(value);
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) || isQuotedPair(value)))
        return '"' + std::string(value) + '"';
    return std::string(value);
}

// Decodes one UTF-8 sequence at text[pos]; its length, 0 when none.
std::size_t utf8Length(std::string_view text, std::size_t pos) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    const std::size_t length = b0 < 0x80 ? 1 : (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3
                                                                    : (b0 & 0xF8) == 0xF0  ? 4
                                                                                           : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    return Cp1251::isValidUtf8(text.substr(pos, length)) ? length : 0;
}

}  // namespace

ProfileText::ProfileText(std::string content) : file_(FileText::decode(std::move(content))) {}

std::string ProfileText::fromBytes1251(std::string_view bytes1251) const {
    if (!isUnicode()) return std::string(bytes1251);
    return Cp1251::toUtf8(bytes1251);
}

std::string ProfileText::toBytes1251(std::string_view text) const {
    if (!isUnicode()) return std::string(text);
    std::string out;
    std::string one;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = utf8Length(text, pos);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        out += Cp1251::fromUtf8(text.substr(pos, length), one) ? one : std::string("?");
        pos += length;
    }
    return out;
}

std::optional<std::string> ProfileText::value(std::string_view section,
                                              std::string_view key) const {
    const KeyPlace place = findKey(file_.text, fromBytes1251(section), fromBytes1251(key));
    if (!place.keyFound) return std::nullopt;
    return std::string(place.value);
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view text) {
    const std::string sectionText = fromBytes1251(section);
    const std::string keyText = fromBytes1251(key);
    const KeyPlace place = findKey(file_.text, sectionText, keyText);
    const std::string stored = storedValue(text);
    std::string& all = file_.text;
    if (place.keyFound) {
        // Only the value changes, in place: the rest of the text is not copied.
        const std::size_t from = place.keyLine.begin + place.valueOffset;
        const std::size_t length = place.keyLine.end - from;
        if (all.compare(from, length, stored) != 0) all.replace(from, length, stored);
        return;
    }
    const std::string keyLine = keyText + '=' + stored + "\r\n";
    if (place.sectionFound) {
        const Line& line = place.lastLine;
        all.insert(line.next, (line.next == line.end ? "\r\n" : "") + keyLine);
        return;
    }
    if (!all.empty() && all.back() != '\r' && all.back() != '\n') all += "\r\n";
    all += '[' + sectionText + "]\r\n" + keyLine;
}

}  // namespace kvirlon
