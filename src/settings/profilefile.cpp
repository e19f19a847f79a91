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

#include "cp1251.h"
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

// O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a
// writer; anything but a regular file then counts as unreadable.
ReadResult readFile(const std::string& path, std::string& out) {
    FileDescriptor fd = FileDescriptor::open(path, O_RDONLY | O_NONBLOCK);
    if (!fd.valid()) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return ReadResult::Failed;
    return fd.readAll(out) ? ReadResult::Read : ReadResult::Failed;
}

// ---- The text of a file in one of the forms the profile functions know ----

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

enum class Encoding { Bytes1251, Utf8WithBom, Utf16LeWithBom };

// A file's content as lines of 8-bit text: the bytes themselves for a plain
// file, UTF-8 after a UTF-8 byte-order mark, and for UTF-16LE the UTF-8 form
// of its code units (a lone surrogate gets the three bytes UTF-8 would give
// it, so that any content comes back unchanged when encoded again).
struct FileText {
    Encoding encoding = Encoding::Bytes1251;
    std::string text;
    std::string oddByte;  // a UTF-16 file's last byte when its length is odd
};

// Decodes one UTF-8 sequence (surrogates allowed) at text[pos]; returns its
// length, 0 when the bytes there form none.
std::size_t decodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    std::size_t length = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[length] || c > 0x10FFFF) return 0;
    return length;
}

FileText decodeFile(const std::string& content) {
    FileText file;
    if (content.starts_with(kUtf8Bom)) {
        file.encoding = Encoding::Utf8WithBom;
        file.text = content.substr(kUtf8Bom.size());
    } else if (content.starts_with(kUtf16LeBom)) {
        file.encoding = Encoding::Utf16LeWithBom;
        const std::size_t end = content.size() - (content.size() % 2);
        const auto unit = [&](std::size_t i) {
            return static_cast<char32_t>(static_cast<unsigned char>(content[i]) |
                                         (static_cast<unsigned char>(content[i + 1]) << 8));
        };
        for (std::size_t i = kUtf16LeBom.size(); i < end; i += 2) {
            char32_t c = unit(i);
            if (c >= 0xD800 && c < 0xDC00 && i + 2 < end) {
                const char32_t low = unit(i + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            Cp1251::appendUtf8(file.text, c);
        }
        file.oddByte = content.substr(end);
    } else {
        file.text = content;
    }
    return file;
}

std::string encodeFile(const FileText& file) {
    switch (file.encoding) {
        case Encoding::Bytes1251:
            return file.text;
        case Encoding::Utf8WithBom:
            return std::string(kUtf8Bom) + file.text;
        case Encoding::Utf16LeWithBom:
            break;
    }
    std::string out(kUtf16LeBom);
    const auto putUnit = [&](char32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (std::size_t pos = 0; pos < file.text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(file.text, pos, c);
        if (length == 0) {  // cannot happen for text made by decodeFile
            c = 0xFFFD;
            pos += 1;
        } else {
            pos += length;
        }
        if (c >= 0x10000) {
            putUnit(0xD800 + ((c - 0x10000) >> 10));
            putUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            putUnit(c);
        }
    }
    return out + file.oddByte;
}

// A name or value given in 1251 as it stands in the file's text.
std::string toFileText(Encoding encoding, std::string_view bytes1251) {
    if (encoding == Encoding::Bytes1251) return std::string(bytes1251);
    return Cp1251::toUtf8(bytes1251);
}

// A value of the file's text in 1251: a character that 1251 lacks, and a
// byte that forms no character, becomes '?', as the 8-bit profile functions
// give it.
std::string fromFileText(Encoding encoding, std::string_view text) {
    if (encoding == Encoding::Bytes1251) return std::string(text);
    std::string out;
    std::string one;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, pos, c);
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
    while (!defaultValue.empty() && isBlank(defaultValue.back())) defaultValue.remove_suffix(1);
    std::string content;
    if (!isValidSectionName(section) || !isValidKeyName(key) ||
        readFile(path_, content) != ReadResult::Read)
        return std::string(defaultValue);
    const FileText file = decodeFile(content);
    const KeyPlace place =
        findKey(file.text, splitLines(file.text), toFileText(file.encoding, section),
                toFileText(file.encoding, key));
    return place.keyFound ? fromFileText(file.encoding, place.value) : std::string(defaultValue);
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (!isValidSectionName(section)) throw std::invalid_argument("invalid profile section name");
    if (!isValidKeyName(key)) throw std::invalid_argument("invalid profile key name");
    const SettingsError failure("Unable to write to " + path_);

    std::string target;
    std::string content;
    if (!resolveTarget(path_, target) || readFile(target, content) == ReadResult::Failed)
        throw failure;

    FileText file = decodeFile(content);
    const std::string& text = file.text;
    const std::string sectionText = toFileText(file.encoding, section);
    const std::string keyText = toFileText(file.encoding, key);
    const std::vector<TextLine> lines = splitLines(text);
    const KeyPlace place = findKey(text, lines, sectionText, keyText);
    const std::string stored = toFileText(file.encoding, storedValue(value));
    const std::string keyLine = keyText + '=' + stored + "\r\n";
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
        updated += '[' + sectionText + "]\r\n" + keyLine;
    }
    file.text = std::move(updated);
    if (!replaceFile(target, encodeFile(file))) throw failure;
}

}  // namespace kvirlon
