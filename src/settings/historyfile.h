#pragma once
// A history file: a plain text file holding a list of strings, one per line.
// Items are byte strings; no code page conversion happens here.
//
// A HistoryFile only holds the path; every call goes to the disk.

#include <string>
#include <vector>

#include "settingserror.h"

namespace kvirlon {

class HistoryFile {
public:
    explicit HistoryFile(std::string path);

    const std::string& path() const noexcept { return path_; }

    // True when the path names a regular file (links followed). A missing
    // path, a folder, and any other kind of entry (device, pipe, socket)
    // count as missing: a pipe would hold the reader forever.
    bool exists() const;

    // The items of the file, in file order. The content is cut at its first
    // NUL byte, then split at line ends: CR LF, a lone LF or a lone CR each
    // end one line. A line end at the very end adds no item; a last line
    // without one is still an item; an empty line is an empty item. Items
    // are not trimmed and repeats are kept. No limit on the count.
    // Throws SettingsError("Cannot open file " + path()) when the file cannot
    // be opened or is not a regular file (a FIFO is never waited for),
    // SettingsError("Stream read error") when reading it fails.
    std::vector<std::string> load() const;

    // Creates the file, or empties an existing one, and writes every item
    // followed by CR LF (no items: a file of zero bytes). An item is cut at
    // its first CR, LF or NUL, so it can never become more than one item.
    // Not atomic: after a write error the file holds what was written.
    // Throws SettingsError("Cannot create file " + path()) when the file
    // cannot be created or opened for writing, or is not a regular file (a
    // FIFO, a device or a folder, which is left as it is),
    // SettingsError("Stream write error") when not all bytes could be written.
    void save(const std::vector<std::string>& items) const;

private:
    std::string path_;
};

}  // namespace kvirlon
