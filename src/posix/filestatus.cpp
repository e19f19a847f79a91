/*
 * Converts a stat record into a FileStatus through the single from() helper. The record comes from
 * stat(2) on a path, which follows symbolic links, or from fstat(2) on a descriptor. The device
 * comparison and the terminal check both read st_rdev, kept in device_.
 */
#include "filestatus.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kvirlon {

namespace {

FileKind kindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISBLK(mode)) return FileKind::BlockDevice;
    if (S_ISCHR(mode)) return FileKind::CharacterDevice;
    return FileKind::Other;
}

}  // namespace

std::optional<FileStatus> FileStatus::ofPath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return from(st);
}

std::optional<FileStatus> FileStatus::ofDescriptor(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return from(st);
}

FileStatus FileStatus::from(const struct stat& st) {
    FileStatus s;
    s.kind_ = kindOf(st.st_mode);
    // Only regular files keep st_size; for a block device the size is 0 here, and its capacity
    // comes from FileDescriptor::endOffset().
    s.size_ = s.kind_ == FileKind::Regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    // Seconds and nanoseconds are folded into one count: 3 s and 250 ns give 3000000250.
    s.modifiedNs_ = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.id_ = FileId(static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
    s.device_ = static_cast<std::uint64_t>(st.st_rdev);
    return s;
}

bool FileStatus::sameDevice(const FileStatus& other) const {
    // Only device files can match, so two regular files never compare equal, even though both have
    // device_ 0.
    const bool device = kind_ == FileKind::CharacterDevice || kind_ == FileKind::BlockDevice;
    return device && kind_ == other.kind_ && device_ == other.device_;
}

bool FileStatus::isControllingTerminal() const {
    constexpr unsigned kTtyMajor = 5, kTtyMinor = 0;  // /dev/tty
    const auto dev = static_cast<dev_t>(device_);
    return kind_ == FileKind::CharacterDevice && major(dev) == kTtyMajor && minor(dev) == kTtyMinor;
}

}  // namespace kvirlon
