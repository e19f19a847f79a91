/*
 * Reads and writes history lists. load() takes the raw bytes and a stamp from
 * ProfileFile::readContent(). It passes the bytes to decodeList(), which refuses anything that is
 * not cleanly text, then splits the text into lines and drops overlong ones. save() cuts each item
 * to its first line, ends it with CR LF, encodes the result in the requested form and writes it
 * through AtomicReplace. A failed step becomes a SettingsError kind.
 */
#include "historyfile.h"

#include <algorithm>
#include <utility>

#include "atomicreplace.h"
#include "firstline.h"
#include "ownlinks.h"
#include "textlines.h"
#include "utf8.h"

namespace kvirlon {

// Both classes report a foreign link with the same code, so it passes through unchanged.
static_assert(SettingsError::kForeignLink == OwnLinks::kForeignLink);

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

namespace {

// A control character that no list of paths holds.
bool isBinary(unsigned char c) {
    // NUL is binary here; only tab, LF, VT, FF and CR are allowed below 0x20.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r';
}

bool hasLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The text (UTF-8, lone surrogates refused) has no binary character.
bool isFaithfulUnicode(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8::decode(text, pos, c);
        // A decoded length of 0 marks an invalid sequence. Only ASCII code points can be control
        // characters tested by isBinary().
        if (length == 0 || (c < 0x80 && isBinary(static_cast<unsigned char>(c)))) return false;
        pos += length;
    }
    return true;
}

std::size_t asciiCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

}  // namespace

std::optional<FileText> HistoryFile::decodeList(std::string bytes) {
    using Form = FileText::Form;
    FileText file = FileText::decode(std::move(bytes));
    // NUL bytes in a text without a mark suggest UTF-16.
    if (file.form == Form::Plain && file.text.find('\0') != std::string::npos) {
        // UTF-16 saved without its mark: try both byte orders.
        if (file.text.size() % 2 != 0) return std::nullopt;
        std::optional<FileText> best;
        bool tie = false;
        // Each mark is put in front and the bytes decoded again: little-endian first, then
        // big-endian.
        for (const char* mark : {"\xFF\xFE", "\xFE\xFF"}) {
            FileText guess = FileText::decode(mark + file.text);
            if (!hasLineEnd(guess.text) || !isFaithfulUnicode(guess.text)) continue;
            // Equal ASCII counts mark a tie; a strictly better guess below clears it. With 40 and
            // 40 the list is refused; with 40 and 3 the first guess wins.
            if (best && asciiCount(guess.text) == asciiCount(best->text)) tie = true;
            if (!best || asciiCount(guess.text) > asciiCount(best->text)) {
                tie = false;
                best = std::move(guess);
            }
        }
        if (tie) return std::nullopt;
        return best;
    }
    if (file.form == Form::Plain) {
        for (const char c : file.text)
            if (isBinary(static_cast<unsigned char>(c))) return std::nullopt;
        return file;
    }
    // A trailing odd byte or an invalid sequence refuses a UTF-8 or UTF-16 file.
    if (!file.oddByte.empty() || !isFaithfulUnicode(file.text)) return std::nullopt;
    return file;
}

std::optional<HistoryFile::Content> HistoryFile::load() const {
    std::optional<ProfileFile::Content> raw = ProfileFile(path_).readContent();
    if (!raw) return std::nullopt;
    std::optional<FileText> file = decodeList(std::move(raw->bytes));
    if (!file)
        throw SettingsError(SettingsError::Failure::ReadError, path_, SettingsError::kNotText);
    const std::string_view text = file->text;
    Content result;
    result.form = file->form;
    result.stamp = raw->stamp;
    for (const TextLine& line : splitLines(text))
        if (line.end - line.begin <= kMaxItemBytes)
            result.items.emplace_back(text.substr(line.begin, line.end - line.begin));
    return result;
}

bool HistoryFile::hasStamp(const ProfileFile::Stamp& stamp) const {
    return ProfileFile(path_).hasStamp(stamp);
}

void HistoryFile::save(const std::vector<std::string>& items, FileText::Form form) const {
    FileText file;
    file.form = form;
    for (const std::string& item : items) {
        file.text += firstLine(item);
        file.text += "\r\n";
    }
    const AtomicReplace::Result result = AtomicReplace::replace(path_, file.encode());
    if (result) return;
    using Step = AtomicReplace::Step;
    // Failures at these early steps mean no new file was made (CannotCreate); failures at any
    // later step are WriteError.
    const bool created = result.step == Step::Resolve || result.step == Step::Open ||
                         result.step == Step::CreateTemporary;
    throw SettingsError(
        created ? SettingsError::Failure::CannotCreate : SettingsError::Failure::WriteError, path_,
        result.error);
}

}  // namespace kvirlon
