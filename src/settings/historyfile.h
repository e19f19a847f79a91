#pragma once
// A history file: a plain text file holding a list of strings, one per line,
// in one of the forms of FileText (plain 8-bit, or UTF-8 / UTF-16LE /
// UTF-16BE after a byte-order mark). Items are in the file's own text: the
// bytes themselves for a plain file (no code page conversion happens here),
// UTF-8 for a Unicode one.
//
// A HistoryFile only holds the path; every call goes to the disk.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "filetext.h"
#include "profilefile.h"
#include "settingserror.h"

namespace kvirlon {

class HistoryFile {
public:
    // The longest item kept at load, in bytes of the file's text; a longer
    // line is dropped (it is no path anyone picked, and a huge one would
    // hold the window).
    static constexpr std::size_t kMaxItemBytes = 4096;

    struct Content {
        FileText::Form form = FileText::Form::Plain;
        std::vector<std::string> items;
        // Of the file the items were read from (see ProfileFile::Stamp).
        ProfileFile::Stamp stamp;
    };

    explicit HistoryFile(std::string path);

    const std::string& path() const noexcept { return path_; }

    // The items of the file, in file order, read with one pass over the
    // file. The text after the byte-order mark is split at line ends: CR LF,
    // a lone LF or a lone CR each end one line. A line end at the very end adds no item; a last
    // line without one is still an item; an empty line is an empty item; a line longer than
    // kMaxItemBytes is dropped. Items are not trimmed and repeats are kept. No limit on the count.
    // A file that cannot be read faithfully is refused whole rather than
    // read in part (see decodeList): ReadError with kNotText.
    // Nothing when there is no file (ENOENT; a broken link too). Throws
    // SettingsError CannotOpen when it cannot be opened, is not a regular
    // file (a folder, a FIFO, which is never waited for, a device) or is
    // reached through a link that another user owns (kForeignLink),
    // ReadError when reading it fails.
    std::optional<Content> load() const;

    // Replaces the file (AtomicReplace: a crash or a failure leaves the old
    // file whole; a link stays a link, and one that another user owns is a
    // CannotCreate with kForeignLink) by every item followed by CR LF, in
    // `form` (no items: a plain file of zero bytes, or just the mark). An
    // item is cut at its first CR, LF or NUL, so it can never become more
    // than one item. Throws SettingsError CannotCreate when the new file
    // cannot be made or the old one is not a writable regular file (it is
    // then left as it is), WriteError when it cannot be written, synced or
    // put in place of the old one.
    void save(const std::vector<std::string>& items,
              FileText::Form form = FileText::Form::Plain) const;

    // True when the file still has this stamp (ProfileFile::hasStamp).
    bool hasStamp(const ProfileFile::Stamp& stamp) const;

    // The text of a list file's bytes, or nothing when they cannot be read
    // faithfully:
    //   - a byte-order mark tells the form (FileText); a UTF-16 file with an
    //     odd length or a lone surrogate, and a UTF-8 one with a sequence
    //     that is not UTF-8, cannot be read faithfully;
    //   - without a mark, a content with NUL bytes and an even length is
    //     taken as UTF-16 when a byte order gives text with a line end (no
    //     lone surrogate, no control character) and, of two, the one with
    //     more ASCII characters wins (paths are mostly ASCII); when neither
    //     or both equally do, the encoding cannot be told;
    //   - the text may hold no control character but tab, LF, VT, FF and CR
    //     (a NUL or another binary byte means the file is no list).
    static std::optional<FileText> decodeList(std::string bytes);

private:
    std::string path_;
};

}  // namespace kvirlon
