#include "profiletext.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "blank.h"
#include "cp1251.h"
#include "firstline.h"
#include "largetext.h"
#include "utf8.h"

namespace kvirlon {

namespace {

bool isBlank(char c) {
    return Blank::is(c);
}

std::string_view trim(std::string_view s) {
    return Blank::trim(s);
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

// The first CR or LF at or after pos (npos when none), with memchr: the
// next LF is remembered in `nextLf`, so that a file of lone CRs is not
// searched for LF again and again.
std::size_t lineEnd(std::string_view text, std::size_t pos, std::size_t& nextLf) {
    if (nextLf != std::string_view::npos && nextLf < pos) {
        const void* lf = std::memchr(text.data() + pos, '\n', text.size() - pos);
        nextLf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data())
                    : std::string_view::npos;
    }
    const std::size_t limit = nextLf == std::string_view::npos ? text.size() : nextLf;
    const void* cr = std::memchr(text.data() + pos, '\r', limit - pos);
    return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : nextLf;
}

Line lineAt(std::string_view text, std::size_t pos, std::size_t& nextLf) {
    const std::size_t end = lineEnd(text, pos, nextLf);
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

struct Name {
    std::string section;  // in the file's text
    std::string key;
};

// Finds every name in one walk over the lines (no list of them is made), so
// that a file of any size costs one pass for all the names, up to where the
// last of them is settled: its key found, or the end of its section.
std::vector<KeyPlace> findKeys(std::string_view text, const std::vector<Name>& names) {
    std::vector<KeyPlace> places(names.size());
    enum class State { Before, Inside, Settled };
    std::vector<State> states(names.size(), State::Before);
    std::size_t settled = 0;
    std::size_t inside = 0;  // names whose section is being walked
    std::size_t nextLf = text.find('\n');
    for (std::size_t pos = 0; pos < text.size() && settled < names.size();) {
        const Line line = lineAt(text, pos, nextLf);
        pos = line.next;
        const std::string_view chars = text.substr(line.begin, line.end - line.begin);
        // Outside every wanted section only a section line can matter.
        if (inside == 0) {
            const std::string_view t = trim(chars);
            if (t.empty() || t.front() != '[') continue;
        }
        const ParsedLine parsed = parseLine(chars);
        const bool blank = trim(chars).empty();
        for (std::size_t i = 0; i < names.size(); ++i) {
            KeyPlace& place = places[i];
            if (states[i] == State::Settled) continue;
            if (parsed.kind == LineKind::Section) {
                if (states[i] == State::Inside) {  // the section has ended
                    states[i] = State::Settled;
                    ++settled;
                    --inside;
                } else if (equalsNoCase(parsed.name, names[i].section)) {
                    states[i] = State::Inside;
                    ++inside;
                    place.sectionFound = true;
                    place.lastLine = line;
                }
                continue;
            }
            if (states[i] != State::Inside) continue;
            if (!blank) place.lastLine = line;
            if (parsed.kind == LineKind::Key && equalsNoCase(parsed.name, names[i].key)) {
                place.keyFound = true;
                place.keyLine = line;
                place.valueOffset = parsed.valueOffset;
                place.value = parsed.value;
                states[i] = State::Settled;
                ++settled;
                --inside;
            }
        }
    }
    return places;
}

// The value as it goes on disk: cut at the first line break or NUL, and put
// between quotes when the reader would otherwise lose blanks or quotes.
std::string storedValue(std::string_view value) {
    value = firstLine(value);
    if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()) || isQuotedPair(value)))
        return '"' + std::string(value) + '"';
    return std::string(value);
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
        char32_t c;
        const std::size_t length = Utf8::decode(text, pos, c);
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
    return values({{section, key}}).front();
}

std::vector<std::optional<std::string>> ProfileText::values(
    const std::vector<std::pair<std::string_view, std::string_view>>& names) const {
    std::vector<Name> inText;
    inText.reserve(names.size());
    for (const auto& [section, key] : names)
        inText.push_back({fromBytes1251(section), fromBytes1251(key)});
    const std::vector<KeyPlace> places = findKeys(file_.text, inText);
    std::vector<std::optional<std::string>> out;
    out.reserve(places.size());
    for (const KeyPlace& place : places)
        out.push_back(place.keyFound ? std::optional<std::string>(place.value) : std::nullopt);
    return out;
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view text) {
    setAll({{section, key, text}});
}

void ProfileText::setAll(const std::vector<Assignment>& assignments) {
    if (std::optional<ProfileText> changed = withAll(assignments)) *this = std::move(*changed);
}

std::optional<ProfileText> ProfileText::withAll(const std::vector<Assignment>& assignments) const {
    std::vector<Name> names;
    names.reserve(assignments.size());
    for (const Assignment& a : assignments)
        names.push_back({fromBytes1251(a.section), fromBytes1251(a.key)});
    const std::vector<KeyPlace> places = findKeys(file_.text, names);

    // Keys that are there get their value in place. (Of two assignments to
    // one key the later counts.)
    struct Edit {
        std::size_t from;
        std::size_t length;
        std::string stored;
    };
    std::vector<Edit> edits;
    bool missing = false;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        if (!places[i].keyFound) {
            missing = true;
            continue;
        }
        const std::size_t from = places[i].keyLine.begin + places[i].valueOffset;
        Edit edit{from, places[i].keyLine.end - from, storedValue(assignments[i].text)};
        const auto same =
            std::find_if(edits.begin(), edits.end(), [&](const Edit& e) { return e.from == from; });
        if (same != edits.end())
            *same = std::move(edit);
        else
            edits.push_back(std::move(edit));
    }
    std::erase_if(
        edits, [&](const Edit& e) { return file_.text.compare(e.from, e.length, e.stored) == 0; });
    if (edits.empty() && !missing) return std::nullopt;

    // The text with the edits, copied once, from the first edit in the text
    // to the last (the text may be a large file).
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.from < b.from; });
    ProfileText out;
    out.file_.form = file_.form;
    out.file_.oddByte = file_.oddByte;
    std::string& all = out.file_.text;
    std::size_t size = file_.text.size();
    for (const Edit& edit : edits) size = size - edit.length + edit.stored.size();
    for (std::size_t i = 0; i < assignments.size(); ++i)  // room for the lines added below
        if (!places[i].keyFound)
            size += names[i].section.size() + names[i].key.size() + assignments[i].text.size() + 12;
    reserveLarge(all, size);
    std::size_t copied = 0;
    for (const Edit& edit : edits) {
        all.append(file_.text, copied, edit.from - copied);
        all += edit.stored;
        copied = edit.from + edit.length;
    }
    all.append(file_.text, copied);

    // Missing keys are added one by one, in order, each after what the ones
    // before it added (rare: a new file, or a key an editor removed).
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        if (places[i].keyFound) continue;
        const KeyPlace place = findKeys(all, {names[i]}).front();
        const std::string stored = storedValue(assignments[i].text);
        if (place.keyFound) {  // added by an earlier assignment of the same name
            const std::size_t from = place.keyLine.begin + place.valueOffset;
            all.replace(from, place.keyLine.end - from, stored);
            continue;
        }
        const std::string keyLine = names[i].key + '=' + stored + "\r\n";
        if (place.sectionFound) {
            const Line& line = place.lastLine;
            all.insert(line.next, (line.next == line.end ? "\r\n" : "") + keyLine);
            continue;
        }
        if (!all.empty() && all.back() != '\r' && all.back() != '\n') all += "\r\n";
        all += '[' + names[i].section + "]\r\n" + keyLine;
    }
    return out;
}

}  // namespace kvirlon
