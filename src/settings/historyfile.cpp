#include "historyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "filedescriptor.h"
#include "firstline.h"
#include "textlines.h"

namespace kvirlon {

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

bool HistoryFile::exists() const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// Opens with O_NONBLOCK, so that a FIFO never holds the caller, and keeps
// only a regular file: for anything else the result is not valid().
FileDescriptor openRegular(const std::string& path, int flags, unsigned mode = 0) {
    FileDescriptor fd = FileDescriptor::open(path, flags | O_NONBLOCK, mode);
    struct stat st {};
    if (fd.valid() && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)))
        return FileDescriptor();
    return fd;
}

}  // namespace

std::vector<std::string> HistoryFile::load() const {
    FileDescriptor fd = openRegular(path_, O_RDONLY);
    if (!fd.valid()) throw SettingsError("Cannot open file " + path_);
    std::string content;
    if (!fd.readAll(content)) throw SettingsError("Stream read error");

    const std::string_view text = std::string_view(content).substr(0, content.find('\0'));
    std::vector<std::string> items;
    for (const TextLine& line : splitLines(text))
        items.emplace_back(text.substr(line.begin, line.end - line.begin));
    return items;
}

void HistoryFile::save(const std::vector<std::string>& items) const {
    std::string content;
    for (const std::string& item : items) {
        content += firstLine(item);
        content += "\r\n";
    }
    // Emptied only once it is known to be a regular file.
    FileDescriptor fd = openRegular(path_, O_WRONLY | O_CREAT, 0666);
    if (!fd.valid() || ::ftruncate(fd.get(), 0) != 0)
        throw SettingsError("Cannot create file " + path_);
    const bool written = fd.writeAll(content);
    if (!fd.close() || !written) throw SettingsError("Stream write error");
}

}  // namespace kvirlon
