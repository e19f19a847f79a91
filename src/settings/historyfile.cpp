#include "historyfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <utility>

#include "atomicreplace.h"
#include "filedescriptor.h"
#include "firstline.h"
#include "textlines.h"

namespace kvirlon {

HistoryFile::HistoryFile(std::string path) : path_(std::move(path)) {}

std::optional<HistoryFile::Content> HistoryFile::load() const {
    using F = SettingsError::Failure;
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a writer.
    FileDescriptor fd = FileDescriptor::open(path_, O_RDONLY | O_NONBLOCK);
    if (!fd.valid()) {
        if (errno == ENOENT) return std::nullopt;
        throw SettingsError(F::CannotOpen, path_, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw SettingsError(F::CannotOpen, path_, errno);
    if (!S_ISREG(st.st_mode))
        throw SettingsError(F::CannotOpen, path_,
                            S_ISDIR(st.st_mode) ? EISDIR : SettingsError::kNotRegularFile);
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    if (!fd.readAll(content)) throw SettingsError(F::ReadError, path_, errno);

    const FileText file = FileText::decode(std::move(content));
    const std::string_view text = std::string_view(file.text).substr(0, file.text.find('\0'));
    Content result;
    result.form = file.form;
    for (const TextLine& line : splitLines(text))
        if (line.end - line.begin <= kMaxItemBytes)
            result.items.emplace_back(text.substr(line.begin, line.end - line.begin));
    return result;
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
    const bool created = result.step == Step::Resolve || result.step == Step::Open ||
                         result.step == Step::CreateTemporary;
    throw SettingsError(
        created ? SettingsError::Failure::CannotCreate : SettingsError::Failure::WriteError, path_,
        result.error);
}

}  // namespace kvirlon
