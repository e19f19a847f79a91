#include "profilefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "atomicreplace.h"
#include "filedescriptor.h"
#include "firstline.h"
#include "profiletext.h"

namespace kvirlon {

namespace {

bool isBlank(char c) {
    return ProfileText::isBlank(c);
}

enum class ReadResult { Read, Missing, OpenFailed, ReadFailed };

// O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a
// writer; anything but a regular file then counts as unreadable.
ReadResult readFile(const std::string& path, std::string& out) {
    FileDescriptor fd = FileDescriptor::open(path, O_RDONLY | O_NONBLOCK);
    if (!fd.valid()) return errno == ENOENT ? ReadResult::Missing : ReadResult::OpenFailed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return ReadResult::OpenFailed;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : SettingsError::kNotRegularFile;
        return ReadResult::OpenFailed;
    }
    // Straight into the string, without a pass through a buffer: the file
    // may be large (a log pasted in), and is read once.
    const auto size = static_cast<std::size_t>(st.st_size);
    out.resize(size);
    const ssize_t n = fd.readFully(out.data(), size);
    if (n < 0) return ReadResult::ReadFailed;
    out.resize(static_cast<std::size_t>(n));
    // A file that grew since fstat: the rest too.
    return fd.readAll(out) ? ReadResult::Read : ReadResult::ReadFailed;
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
    const ProfileText text(std::move(content));
    const std::optional<std::string> value = text.value(section, key);
    return value ? text.toBytes1251(*value) : std::string(defaultValue);
}

void ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (!isValidSectionName(section)) throw std::invalid_argument("invalid profile section name");
    if (!isValidKeyName(key)) throw std::invalid_argument("invalid profile key name");
    const auto failure = [&](int error) {
        return SettingsError(SettingsError::Failure::UnableToWrite, path_, error);
    };
    std::string content;
    const ReadResult read = readFile(path_, content);
    if (read == ReadResult::OpenFailed || read == ReadResult::ReadFailed) throw failure(errno);
    ProfileText text(std::move(content));
    text.set(section, key, text.fromBytes1251(value));
    replace(text);
}

std::optional<std::string> ProfileFile::readContent() const {
    std::string content;
    switch (readFile(path_, content)) {
        case ReadResult::Read:
            return content;
        case ReadResult::Missing:
            return std::nullopt;
        case ReadResult::ReadFailed:
            throw SettingsError(SettingsError::Failure::ReadError, path_, errno);
        case ReadResult::OpenFailed:
            break;
    }
    throw SettingsError(SettingsError::Failure::CannotOpen, path_, errno);
}

void ProfileFile::replace(const ProfileText& text) const {
    // A plain file's bytes are its text: written without a copy.
    const AtomicReplace::Result result = text.isUnicode()
                                             ? AtomicReplace::replace(path_, text.encode())
                                             : AtomicReplace::replace(path_, text.plainBytes());
    if (!result) throw SettingsError(SettingsError::Failure::UnableToWrite, path_, result.error);
}

}  // namespace kvirlon
