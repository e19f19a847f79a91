#pragma once
// The identity of an open file (device and inode), to tell whether two
// names or descriptors lead to the same file (same path, symbolic link or
// hard link alike).

#include <sys/types.h>

namespace kvirlon {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;  // false when the descriptor's identity could not be taken
    bool sameAs(const FileId& other) const {
        return valid && other.valid && dev == other.dev && ino == other.ino;
    }
};

}  // namespace kvirlon
