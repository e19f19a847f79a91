#pragma once
// What the system tells of a file, in the program's own terms: its kind,
// its size, when its content last changed and who it is. Taken of a path
// (following symbolic links) or of an open descriptor.

#include <cstdint>
#include <optional>
#include <string>

#include "fileid.h"

struct stat;

namespace kvirlon {

enum class FileKind { Regular, Folder, BlockDevice, CharacterDevice, Other };

class FileStatus {
public:
    // Nothing when the system cannot tell (errno set).
    static std::optional<FileStatus> ofPath(const std::string& path);
    static std::optional<FileStatus> ofDescriptor(int fd);

    FileKind kind() const { return kind_; }
    // A regular file or a block device: it has a size and is read at offsets.
    bool seekable() const { return kind_ == FileKind::Regular || kind_ == FileKind::BlockDevice; }
    // A regular file's length in bytes (0 for anything else).
    std::uint64_t size() const { return size_; }
    // When the content last changed, in nanoseconds of the system's clock:
    // only compared, for a change.
    std::int64_t modifiedNs() const { return modifiedNs_; }
    const FileId& id() const { return id_; }
    // Whether both are the same device (a character or block device).
    bool sameDevice(const FileStatus& other) const;
    // Whether this is the controlling terminal's own name (/dev/tty).
    bool isControllingTerminal() const;

private:
    FileKind kind_ = FileKind::Other;
    std::uint64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
    FileId id_;
    std::uint64_t device_ = 0;  // the device a device file stands for

    static FileStatus from(const struct stat& st);
};

}  // namespace kvirlon
