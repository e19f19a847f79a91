// The profile file writer on any file content and any section, key and
// value (input: section NUL key NUL value NUL content). Afterwards the
// value reads back (cut at its first CR, LF or NUL), and the file differs
// from before in one line only: the key's line with a new value after its
// '=', or a new key line (after a new section line) added. A name that is
// not valid is refused and the file left as it was.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzsupport.h"
#include "profilefile.h"

namespace {

using kvirlon::fuzz::require;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool validName(std::string_view name, char forbidden) {
    if (name.empty() || isBlank(name.front()) || isBlank(name.back())) return false;
    for (const char c : name)
        if (c == '\r' || c == '\n' || c == '\0' || c == forbidden) return false;
    return true;
}

// The lines of a text, each with its line end (CR LF, LF or CR).
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        line += text[i];
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if (crlf) line += text[++i];
        if (text[i] == '\r' || text[i] == '\n') lines.push_back(std::move(line)), line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string_view lineEnd(std::string_view line) {
    const std::size_t at = line.find_first_of("\r\n");
    return at == std::string_view::npos ? std::string_view() : line.substr(at);
}

// True when `after` is `before` with one key line's value changed, or with
// one key line (and a section line before it) added.
bool oneLineChanged(std::string_view before, std::string_view after, const std::string& section,
                    const std::string& key) {
    const std::vector<std::string> a = linesOf(before), b = linesOf(after);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t removed = a.size() - head - tail, added = b.size() - head - tail;
    if (removed == 0 && added == 0) return true;  // the same value again
    if (removed == 1 && added == 1) {
        const std::string& old = a[head];
        const std::string& now = b[head];
        const std::size_t eq = old.find('=');
        return eq != std::string::npos && now.compare(0, eq + 1, old, 0, eq + 1) == 0 &&
               lineEnd(old) == lineEnd(now);
    }
    if (removed == 0 && (added == 1 || added == 2)) {
        const std::string& keyLine = b[head + added - 1];
        if (keyLine.rfind(key + "=", 0) != 0 || lineEnd(keyLine) != "\r\n") return false;
        return added == 1 || b[head] == "[" + section + "]\r\n";
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kvirlon::fuzz::Input in(data, size);
    const std::string section(in.field()), key(in.field()), value(in.field());
    const std::string before(in.rest());
    // Files with a byte-order mark (UTF-8 or UTF-16) are rewritten as text,
    // not line by line as bytes.
    if (kvirlon::fuzz::hasByteOrderMark(before)) return 0;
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
    // A last line without a line end gets one before a line is added after it.
    const bool openEnd = !before.empty() && before.back() != '\n' && before.back() != '\r';
    require(oneLineChanged(before, after, section, key) ||
                (openEnd && oneLineChanged(before + "\r\n", after, section, key)),
            "more than the key's line changed", after);
    return 0;
}
