#pragma once
// Who a file is: two names or descriptors with the same identity lead to the
// same file (same path, symbolic or hard link alike). Opaque: only the
// platform layer makes one (FileStatus); the rest of the program compares.

#include <cstdint>

namespace kvirlon {

class FileId {
public:
    // No identity (it could not be taken): the same as no file.
    FileId() = default;

    bool sameAs(const FileId& other) const {
        return valid_ && other.valid_ && device_ == other.device_ && node_ == other.node_;
    }

private:
    friend class FileStatus;
    FileId(std::uint64_t device, std::uint64_t node) : device_(device), node_(node), valid_(true) {}

    std::uint64_t device_ = 0;
    std::uint64_t node_ = 0;
    bool valid_ = false;
};

}  // namespace kvirlon
