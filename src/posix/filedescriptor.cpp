/*
 * Wraps the POSIX calls on one owned descriptor. Moves hand the number over through release(),
 * which leaves the source at -1, so only the new owner closes it. close() also goes through
 * release(), so a second close does nothing. The full reads and writes share loopFully(), which
 * keeps calling after short transfers and retries EINTR unless told not to; allWritten() turns a
 * write that stopped early into false with EIO. The Once variants make a single call, so a signal
 * can end a blocking call.
 */
#include "filedescriptor.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>

namespace kvirlon {

FileDescriptor::~FileDescriptor() {
    close();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}

// The self-check keeps a self-move from closing the descriptor it is about to take back.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor FileDescriptor::open(const std::string& path, int flags, unsigned mode) {
    int fd;
    // Retried while open(2) is interrupted, so a handler installed without SA_RESTART cannot make
    // the open fail.
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

FileDescriptor FileDescriptor::openNoWait(const std::string& path) {
    // O_NONBLOCK stays set after the open, for reads as well; setBlocking() clears it.
    return open(path, O_RDONLY | O_NONBLOCK);
}

bool FileDescriptor::setBlocking() {
    // Reads the current status flags first, so only O_NONBLOCK is cleared and the other flags keep
    // their values.
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

FileDescriptor FileDescriptor::openOnce(const std::string& path, int flags, unsigned mode) {
    return FileDescriptor(::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode)));
}

FileDescriptor FileDescriptor::openOnce(const std::string& path, Access access) {
    switch (access) {
        case Access::Read:
            return openOnce(path, O_RDONLY);
        case Access::ReadWrite:
            return openOnce(path, O_RDWR);
        case Access::WriteCreate:
            // WriteCreate leaves the switch and takes the O_CREAT open below; the umask further
            // reduces mode 0666.
            break;
    }
    return openOnce(path, O_WRONLY | O_CREAT, 0666);
}

std::optional<std::uint64_t> FileDescriptor::position() const {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    return static_cast<std::uint64_t>(at);
}

bool FileDescriptor::seekTo(std::uint64_t offset) {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<std::uint64_t> FileDescriptor::endOffset() const {
    // The position is saved before seeking to the end and put back afterwards; a descriptor
    // without a position (at < 0) is simply not restored.
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end < 0) return std::nullopt;
    if (at >= 0) ::lseek(fd_, at, SEEK_SET);
    return static_cast<std::uint64_t>(end);
}

std::optional<std::uint64_t> FileDescriptor::nextData(std::uint64_t offset) const {
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) return std::nullopt;
    return static_cast<std::uint64_t>(data);
}

void FileDescriptor::adviseSequential() {
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool FileDescriptor::truncate() {
    return ::ftruncate(fd_, 0) == 0;
}

namespace {

int waitFor(int fd, short events, int timeoutMs) {
    struct pollfd p {
        fd, events, 0
    };
    const int n = ::poll(&p, 1, timeoutMs);
    // Folds poll's count into 1 ready, 0 timed out, -1 failed; POLLHUP or POLLERR count as ready
    // too, so the next read or write reports the end or the error.
    return n < 0 ? -1 : n > 0 ? 1 : 0;
}

}  // namespace

int FileDescriptor::waitReadable(int timeoutMs) const {
    return waitFor(fd_, POLLIN, timeoutMs);
}

int FileDescriptor::waitWritable(int timeoutMs) const {
    return waitFor(fd_, POLLOUT, timeoutMs);
}

std::size_t FileDescriptor::pipeAtomicWrite() {
    // PIPE_BUF is the compile-time limit from limits.h; the pipe itself is not asked.
    return PIPE_BUF;
}

int FileDescriptor::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

// Calls io(pointer, count, position) until size bytes went through, the call
// returns 0, or it fails (with EINTR too unless retryInterrupted). Returns the
// count done, or -1 on failure.
template <typename Io>
ssize_t loopFully(char* p, std::size_t size, off_t offset, Io io, bool retryInterrupted = true) {
    // Each call gets the remaining count and a position advanced by what is done: for size 10
    // after a transfer of 4, the next call asks for 6 at offset+4. A 0 return stops early, which
    // for reads means end of file.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = io(p + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR && retryInterrupted) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool allWritten(ssize_t done, std::size_t size) {
    if (done < 0) return false;
    if (static_cast<std::size_t>(done) == size) return true;
    errno = EIO;  // write(2) returned 0: no progress is possible
    return false;
}

}  // namespace

ssize_t FileDescriptor::readFully(void* buffer, std::size_t size) {
    // The offset argument is ignored here; read() uses and advances the file position.
    return loopFully(static_cast<char*>(buffer), size, 0,
                     [fd = fd_](char* p, std::size_t n, off_t) { return ::read(fd, p, n); });
}

ssize_t FileDescriptor::readFullyOnce(void* buffer, std::size_t size) {
    return loopFully(
        static_cast<char*>(buffer), size, 0,
        [fd = fd_](char* p, std::size_t n, off_t) { return ::read(fd, p, n); }, false);
}

ssize_t FileDescriptor::readOnce(void* buffer, std::size_t size) {
    return ::read(fd_, buffer, size);
}

ssize_t FileDescriptor::preadFully(void* buffer, std::size_t size, off_t offset) {
    return loopFully(
        static_cast<char*>(buffer), size, offset,
        [fd = fd_](char* p, std::size_t n, off_t at) { return ::pread(fd, p, n, at); });
}

bool FileDescriptor::readAll(std::string& out) {
    // A chunk shorter than the buffer can only mean end of file, since readFully fills it
    // otherwise: a 100000-byte file gives 65536, then 34464, and stops. A length that is an exact
    // multiple of the buffer ends with one more read that returns 0.
    char buffer[65536];
    for (;;) {
        const ssize_t n = readFully(buffer, sizeof buffer);
        if (n < 0) return false;
        out.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer) return true;
    }
}

bool FileDescriptor::writeAll(const void* data, std::size_t size) {
    // The const_cast only lets writes share loopFully's char* signature; write() takes the bytes
    // as const.
    char* p = const_cast<char*>(static_cast<const char*>(data));
    return allWritten(
        loopFully(p, size, 0,
                  [fd = fd_](char* q, std::size_t n, off_t) { return ::write(fd, q, n); }),
        size);
}

ssize_t FileDescriptor::writeOnce(const void* data, std::size_t size) {
    return ::write(fd_, data, size);
}

bool FileDescriptor::pwriteAll(const void* data, std::size_t size, off_t offset) {
    char* p = const_cast<char*>(static_cast<const char*>(data));
    return allWritten(
        loopFully(p, size, offset,
                  [fd = fd_](char* q, std::size_t n, off_t at) { return ::pwrite(fd, q, n, at); }),
        size);
}

bool FileDescriptor::close() {
    // An empty owner (never opened, released or already closed) counts as success.
    if (fd_ < 0) return true;
    return closeFd(release());
}

bool FileDescriptor::closeFd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace kvirlon
