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
    };

    explicit HistoryFile(std::string path);

    const std::string& path() const noexcept { return path_; }

    // The items of the file, in file order, read with one pass over the
    // file. The text after the byte-order mark is cut at its first NUL,
    // then split at line ends: CR LF, a lone LF or a lone CR each end one
    // line. A line end at the very end adds no item; a last line without
    // one is still an item; an empty line is an empty item; a line longer
    // than kMaxItemBytes is dropped. Items are not trimmed and repeats are
    // kept. No limit on the count.
    // Nothing when there is no file (ENOENT; a broken link too). Throws
    // SettingsError CannotOpen when it cannot be opened or is not a regular
    // file (a folder, a FIFO, which is never waited for, a device),
    // ReadError when reading it fails.
    std::optional<Content> load() const;

    // Replaces the file (AtomicReplace: a crash or a failure leaves the old
    // file whole; a link stays a link) by every item followed by CR LF, in
    // `form` (no items: a plain file of zero bytes, or just the mark). An
    // item is cut at its first CR, LF or NUL, so it can never become more
    // than one item. Throws SettingsError CannotCreate when the new file
    // cannot be made or the old one is not a writable regular file (it is
    // then left as it is), WriteError when it cannot be written, synced or
    // put in place of the old one.
    void save(const std::vector<std::string>& items,
              FileText::Form form = FileText::Form::Plain) const;

private:
    std::string path_;
};

}  // namespace kvirlon
