#pragma once
// The content of a Windows profile (INI) file held in memory: read from the
// file's bytes once, looked up and changed any number of times, and turned
// back into bytes once. ProfileFile (profilefile.h) describes what a line
// means and how a change is made; this class does both on the text.
//
// The file's form (FileText: plain 8-bit, or UTF-8 / UTF-16LE / UTF-16BE
// after a byte-order mark) is kept. Names are given as 1251 bytes (they are
// converted for a Unicode form); values given to and returned by value()
// and set() are in the file's own text: the bytes themselves in a plain
// file, UTF-8 in a Unicode one, so nothing is lost in either.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filetext.h"

namespace kvirlon {

class ProfileText {
public:
    // Decodes `content` (a missing file: empty content, plain form).
    explicit ProfileText(std::string content = {});

    bool isUnicode() const noexcept { return file_.isUnicode(); }

    // The value of `key` in `section`, without its blanks and outer quotes;
    // nothing when the section or key is missing. Names must be valid
    // (ProfileFile::isValidSectionName / isValidKeyName).
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // The values of several keys, found in one pass over the text (a large
    // file is walked once, not once a key); in the order of `names`
    // (section, key).
    std::vector<std::optional<std::string>> values(
        const std::vector<std::pair<std::string_view, std::string_view>>& names) const;

    // Gives `key` in `section` the value `text` (in the file's text), as
    // ProfileFile::writeString describes: cut at its first line break, put
    // between '"' when it must be; every other line keeps its bytes. An
    // unchanged value changes nothing. Names must be valid.
    void set(std::string_view section, std::string_view key, std::string_view text);

    // The same for several keys, with the result of setting them one after
    // the other in order; keys that are there are found in one pass and
    // changed in place.
    struct Assignment {
        std::string_view section;
        std::string_view key;
        std::string_view text;
    };
    void setAll(const std::vector<Assignment>& assignments);
    // The text that setAll would leave, made without changing this one, in
    // one copy of the text; nothing when the assignments change nothing.
    std::optional<ProfileText> withAll(const std::vector<Assignment>& assignments) const;

    // The whole content in the file's form.
    std::string encode() const { return file_.encode(); }
    // The same for a plain file, without a copy (valid while this object is
    // unchanged); for a Unicode form use encode().
    std::string_view plainBytes() const noexcept { return file_.text; }

    // A 1251 text as it stands in the text of this file, and back (for a
    // Unicode form, a character that 1251 lacks, and bytes that form no
    // character, become '?').
    std::string fromBytes1251(std::string_view bytes1251) const;
    std::string toBytes1251(std::string_view text) const;

private:
    FileText file_;
};

}  // namespace kvirlon
