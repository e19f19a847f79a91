#pragma once
// Symbolic links followed only where this user put them. In a folder that
// someone else can reach, a link planted by another user would make a read
// or a replace land on a file of the other user's choosing; so a link is
// followed only when its owner is this process's effective user, and every
// other link ends the walk with kForeignLink. Paths are native bytes.

#include <string>

#include "filedescriptor.h"

namespace kvirlon {

class OwnLinks {
public:
    // The error given for a link that another user owns (no errno says it).
    static constexpr int kForeignLink = -2;

    // The end of the chain of links starting at `path`: the path itself
    // when it is no link, and also when it does not exist (it may be
    // created). 0 on success; otherwise errno of the failure (ELOOP for a
    // chain of more than 40 links, ENOENT for a broken link) or
    // kForeignLink. Never throws apart from std::bad_alloc.
    static int resolve(const std::string& path, std::string& target);

    struct Opened {
        FileDescriptor fd;  // valid on success
        int error = 0;      // otherwise errno of the open, or kForeignLink
    };
    // open(2) of the end of the chain (as resolve), with O_NOFOLLOW so that a
    // link put there after the walk is not followed either. A missing file
    // gives ENOENT.
    static Opened open(const std::string& path, int flags);
};

}  // namespace kvirlon
