/*
 * Owns one POSIX descriptor and closes it on destruction; a move hands the descriptor over and
 * leaves the source at -1. open() adds close-on-exec and retries when interrupted by a signal
 * (EINTR). readAll() and writeAll() loop until end of file or until every byte is written. close()
 * may be called any number of times.
 */
#include "filedescriptor.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace kvirlon {

FileDescriptor::~FileDescriptor() {
    close();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) {
    other.fd_ = -1;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check, a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileDescriptor FileDescriptor::open(const std::string& path, int flags, unsigned mode) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

bool FileDescriptor::readAll(std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // A read of zero bytes is end of file.
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

bool FileDescriptor::writeAll(std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of zero bytes would otherwise loop forever, so it counts as failure.
        if (n == 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FileDescriptor::close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // Cleared before closing, so a later close() or the destructor never closes a descriptor
    // number the system has reused.
    fd_ = -1;
    // Never retried: on Linux the descriptor is gone even when close fails.
    return ::close(fd) == 0;
}

}  // namespace kvirlon
