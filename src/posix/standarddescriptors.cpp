#include "standarddescriptors.h"

#include <fcntl.h>
#include <cerrno>

#include "filedescriptor.h"

namespace kvirlon {

bool StandardDescriptors::ensureOpen() {
    // Going up from 0, every lower descriptor is already open, so the
    // lowest free number that open() hands out is exactly the closed one.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // Opened the wrong way round, so that using it fails (EBADF).
        FileDescriptor null = FileDescriptor::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (null.get() != fd) return false;
        ::fcntl(null.release(), F_SETFD, 0);
    }
    return true;
}

}  // namespace kvirlon
