#include "profilefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "filedescriptor.h"
#include "firstline.h"
#include "textlines.h"

namespace kvirlon {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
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

// Where a key stands in a file, or where it would go.
struct KeyPlace {
    bool sectionFound = false;
    bool keyFound = false;
    std::size_t keyLine = 0;      // when keyFound
    std::size_t valueOffset = 0;  // when keyFound
    std::string_view value;       // when keyFound
    std::size_t lastLine = 0;     // when sectionFound: last non-blank line of the section
};

KeyPlace findKey(const std::string& text, const std::vector<TextLine>& lines,
                 std::string_view section, std::string_view key) {
    KeyPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line(text.data() + lines[i].begin, lines[i].end - lines[i].begin);
        const ParsedLine parsed = parseLine(line);
        if (parsed.kind == LineKind::Section) {
            if (place.sectionFound) break;  // the section has ended
            if (equalsNoCase(parsed.name, section)) {
                place.sectionFound = true;
                place.lastLine = i;
            }
            continue;
        }
        if (!place.sectionFound) continue;
        if (!trim(line).empty()) place.lastLine = i;
        if (parsed.kind == LineKind::Key && equalsNoCase(parsed.name, key)) {
            place.keyFound = true;
            place.keyLine = i;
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

enum class ReadResult { Read, Missing, Failed };

ReadResult readFile(const std::string& path, std::string& out) {
    FileDescriptor fd = FileDescriptor::open(path, O_RDONLY);
    if (!fd.valid()) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    return fd.readAll(out) ? ReadResult::Read : ReadResult::Failed;
}

// Replaces the file at `target` by `content` through a new file in the same
// folder renamed over it. False on any failure; the old file is then intact.
bool replaceFile(const std::string& target, const std::string& content) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        // rename() would replace a write-protected file; refuse it instead.
        if (!FileDescriptor::open(target, O_WRONLY | O_NONBLOCK).valid()) return false;
    }

    static std::atomic<unsigned> counter{0};
    const std::filesystem::path targetPath(target);
    const std::string prefix =
        (targetPath.parent_path() / ("." + targetPath.filename().string())).string() + "." +
        std::to_string(::getpid()) + "-";
    std::string temp;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temp = prefix + std::to_string(counter++) + ".tmp";
        fd = FileDescriptor::open(temp, O_WRONLY | O_CREAT | O_EXCL, exists ? 0600 : 0666);
        if (!fd.valid() && errno != EEXIST) return false;
    }
    if (!fd.valid()) return false;

    bool ok = true;
    if (exists) {
        // Best effort for the owner (only root may change it); the mode must carry over.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) { /* keep our own owner */
        }
        ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
    }
    ok = ok && fd.writeAll(content) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The file that a write changes: the path itself, or the end of its links.
bool resolveTarget(const std::string& path, std::string& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(path, ec)) {
        target = path;
        return true;
    }
    const std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    if (ec) return false;
    target = resolved.string();
    return true;
}

bool isValidName(std::string_view name, std::string_view forbidden) {
    return !name.empty() && firstLine(name).size() == name.size() &&
           name.find_first_of(forbidden) == std::string_view::npos && !isBlank(name.front()) &&
           !isBlank(name.back());
}

}  // namespace

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {}

bool ProfileFile::isValidSectionName(std::string_view name) noexcept {
    return isValidName(name, "]");
}

bool ProfileFile::isValidKeyName(std::string_view name) noexcept {
    return isValidName(name, "=") && name.front() != '[' && name.front() != ';';
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    std::string text;
    if (!isValidSectionName(section) || !isValidKeyName(key) ||
        readFile(path_, text) != ReadResult::Read)
        return std::string(defaultValue);
    const KeyPlace place = findKey(text, splitLines(text), section, key);
    return std::string(place.keyFound ? place.value : defaultValue);
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (!isValidSectionName(section)) throw std::invalid_argument("invalid profile section name");
    if (!isValidKeyName(key)) throw std::invalid_argument("invalid profile key name");
    const SettingsError failure("Unable to write to " + path_);

    std::string target;
    std::string text;
    if (!resolveTarget(path_, target) || readFile(target, text) == ReadResult::Failed)
        throw failure;

    const std::vector<TextLine> lines = splitLines(text);
    const KeyPlace place = findKey(text, lines, section, key);
    const std::string stored = storedValue(value);
    const std::string keyLine = std::string(key) + '=' + stored + "\r\n";
    std::string updated;
    if (place.keyFound) {
        const TextLine& line = lines[place.keyLine];
        updated.append(text, 0, line.begin + place.valueOffset);
        updated += stored;
        updated.append(text, line.end);
    } else if (place.sectionFound) {
        const TextLine& line = lines[place.lastLine];
        updated.append(text, 0, line.next);
        if (line.next == line.end) updated += "\r\n";
        updated += keyLine;
        updated.append(text, line.next);
    } else {
        updated = text;
        if (!updated.empty() && updated.back() != '\r' && updated.back() != '\n') updated += "\r\n";
        updated += '[' + std::string(section) + "]\r\n" + keyLine;
    }
    if (!replaceFile(target, updated)) throw failure;
}

}  // namespace kvirlon
