#pragma once
// A Windows profile (INI) file, read and written one key at a time, in the
// manner of GetPrivateProfileStringA / WritePrivateProfileStringA. Names
// and values given and returned are 1251 byte strings.
//
// Forms of the file:
//   - no byte-order mark: 8-bit lines, names and values taken byte for byte;
//   - a UTF-8 byte-order mark (EF BB BF): UTF-8 lines after it;
//   - a UTF-16LE (FF FE) or UTF-16BE (FE FF) byte-order mark: UTF-16 lines.
// A file keeps its form when written (a new file has no mark), and every
// line that a write does not change keeps its bytes. In the Unicode forms
// readString and writeString convert names and values from and to 1251; a
// character that 1251 lacks, or bytes that form no character, read as '?'.
// ProfileText (profiletext.h) gives a Unicode file's values without loss.
//
// What a line means when the file is read:
//   - lines end in CR LF, LF or a lone CR;
//   - blanks (space, tab, VT, FF) at both ends of a line do not count;
//   - an empty line, and a line whose first character is ';', is skipped;
//   - "[name]" starts the section `name`; blanks inside the brackets do not
//     count and whatever follows the first ']' is ignored;
//   - "key=value" inside a section is a key: the key ends at the first '=',
//     blanks around the key and around the value do not count; a value
//     wrapped in a matching pair of '"' or '\'' is taken without the pair,
//     as the Windows profile functions do;
//   - any other line (no '=', a '[' line without ']', a key before the
//     first section) is ignored;
//   - names are matched without regard to ASCII letter case; when a name
//     occurs twice, the first section of that name and the first key of
//     that name inside it count.
//
// Valid names: a section name is non-empty, holds no CR, LF, NUL or ']' and
// has no blanks at its ends; a key name likewise, but holds no '=' (instead
// of ']') and does not begin with '[' or ';'.
//
// A ProfileFile only holds the path; every call goes to the disk. Not safe
// for concurrent writers (neither are the Windows profile functions).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "profiletext.h"
#include "settingserror.h"

namespace kvirlon {

class ProfileFile {
public:
    explicit ProfileFile(std::string path);

    const std::string& path() const noexcept { return path_; }

    // The value of `key` in `section`, or `defaultValue` without its trailing
    // blanks when the file is missing or cannot be read, is not a regular
    // file (a FIFO, a device or a folder is never opened for long), the
    // section or the key is missing, or a name is not valid. Never fails.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;

    // Writes `key`=`value` in `section` to the disk now:
    //   - an existing key (first of its name) gets the new value on its own
    //     line; the text before its '=' and its line end stay as they were;
    //   - a missing key is added after the last non-blank line of its
    //     section, a missing section at the end of the file, a missing file
    //     is created; new lines end in CR LF (a last line without a line end
    //     gets one before anything is added after it);
    //   - every other line stays byte for byte as it was.
    // The value is cut at its first CR, LF or NUL, so it can never add or
    // change another line. A value with blanks at an end, or one wrapped in
    // a matching pair of quotes, is written between '"' so that readString
    // gives it back exactly. So readString returns what was written, up to
    // the cut.
    // The file is replaced in one step (AtomicReplace: a new file in the
    // same folder, synced and renamed over the old one, keeping its
    // permissions); a failure leaves the old file whole. A write-protected
    // file counts as unwritable. A symbolic link stays a link and its
    // target is replaced; a link that another user owns is never followed,
    // neither when reading nor when replacing (SettingsError kForeignLink).
    // Throws SettingsError UnableToWrite when the file cannot be read,
    // written or replaced, or is not a regular file; std::invalid_argument
    // (nothing written) when a name is not valid.
    void writeString(std::string_view section, std::string_view key, std::string_view value);

    // What tells one version of the file from another: the file itself
    // (device and inode: an editor that saves by renaming makes a new one),
    // its size and its modification and change times (a write in place).
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds
        std::int64_t changed = 0;   // nanoseconds
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Content {
        std::string bytes;
        // Of the file the bytes were read from; one that matches no file when
        // the file was modified in the last two seconds (a change within the
        // same tick of the clock would keep its times) or grew while read.
        Stamp stamp;
    };

    // The whole content, read once, for a ProfileText; nothing when there is
    // no file. Throws SettingsError CannotOpen when it cannot be opened or
    // is not a regular file (a FIFO is never waited for), ReadError when
    // reading it fails.
    std::optional<Content> readContent() const;
    // True when the path (its links followed) names a regular file with
    // this stamp, so that its content is still what was read with it; false
    // when it differs, is missing or cannot be looked at. Never throws.
    bool hasStamp(const Stamp& stamp) const;
    // Replaces the file by text.encode() in one step, as writeString does.
    // Throws SettingsError UnableToWrite.
    void replace(const ProfileText& text) const;

    static bool isValidSectionName(std::string_view name) noexcept;
    static bool isValidKeyName(std::string_view name) noexcept;

private:
    std::string path_;
};

}  // namespace kvirlon
