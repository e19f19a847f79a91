#include "profilefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "atomicreplace.h"
#include "blank.h"
#include "filedescriptor.h"
#include "firstline.h"
#include "largetext.h"
#include "ownlinks.h"
#include "profiletext.h"

namespace kvirlon {

namespace {

bool isBlank(char c) {
    return Blank::is(c);
}

enum class ReadResult { Read, Missing, OpenFailed, ReadFailed };

ProfileFile::Stamp stampOf(const struct stat& st) {
    constexpr std::int64_t kNano = 1000000000;
    ProfileFile::Stamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim.tv_sec * kNano + st.st_mtim.tv_nsec;
    stamp.changed = st.st_ctim.tv_sec * kNano + st.st_ctim.tv_nsec;
    return stamp;
}

// A file changed less than two seconds ago may be changed again within the
// same tick of the file system's clock, keeping its times: its stamp cannot
// tell (a stamp that matches no file is used instead).
bool recentlyModified(const struct stat& st) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return st.st_mtim.tv_sec >= now.tv_sec - 2;
}

// O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a
// writer; anything but a regular file then counts as unreadable.
ReadResult readFile(const std::string& path, std::string& out,
                    ProfileFile::Stamp* stamp = nullptr) {
    OwnLinks::Opened opened = OwnLinks::open(path, O_RDONLY | O_NONBLOCK);
    errno = opened.error;
    if (!opened.fd.valid()) return errno == ENOENT ? ReadResult::Missing : ReadResult::OpenFailed;
    FileDescriptor fd = std::move(opened.fd);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return ReadResult::OpenFailed;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : SettingsError::kNotRegularFile;
        return ReadResult::OpenFailed;
    }
    if (stamp) *stamp = recentlyModified(st) ? ProfileFile::Stamp{} : stampOf(st);
    // Straight into the string, without a pass through a buffer: the file
    // may be large (a log pasted in), and is read once.
    const auto size = static_cast<std::size_t>(st.st_size);
    reserveLarge(out, size);
    out.resize(size);
    const ssize_t n = fd.readFully(out.data(), size);
    if (n < 0) return ReadResult::ReadFailed;
    out.resize(static_cast<std::size_t>(n));
    // A file that grew since fstat: the rest too (and a stamp that can no
    // longer match, since the file was being written).
    const std::size_t before = out.size();
    if (!fd.readAll(out)) return ReadResult::ReadFailed;
    if (stamp && (out.size() != before || n != st.st_size)) *stamp = {};
    return ReadResult::Read;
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

std::optional<ProfileFile::Content> ProfileFile::readContent() const {
    Content content;
    switch (readFile(path_, content.bytes, &content.stamp)) {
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

bool ProfileFile::hasStamp(const Stamp& stamp) const {
    struct stat st {};
    return ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && stampOf(st) == stamp;
}

void ProfileFile::replace(const ProfileText& text) const {
    // A plain file's bytes are its text: written without a copy.
    const AtomicReplace::Result result = text.isUnicode()
                                             ? AtomicReplace::replace(path_, text.encode())
                                             : AtomicReplace::replace(path_, text.plainBytes());
    if (!result) throw SettingsError(SettingsError::Failure::UnableToWrite, path_, result.error);
}

}  // namespace kvirlon
