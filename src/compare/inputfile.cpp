#include "inputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "ioerror.h"

namespace kvirlon {

InputFile::~InputFile() {
    closeQuietly();
}

bool InputFile::open(const std::string& path) {
    closeQuietly();
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) == 0) id_ = FileId{st.st_dev, st.st_ino, true};
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    return true;
}

std::uint64_t InputFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw IoError::fromErrno(errno);
    if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    if (S_ISBLK(st.st_mode)) {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) throw IoError::fromErrno(errno);
        return static_cast<std::uint64_t>(end);
    }
    return 0;
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) const {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            ::pread(fd_, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError::fromErrno(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::uint64_t InputFile::dataFrom(std::uint64_t offset) const noexcept {
    const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    struct stat st {};
    // No data after offset: a hole up to the end of the file, if the end lies further.
    if (errno == ENXIO && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > offset)
        return static_cast<std::uint64_t>(st.st_size);
    return offset;
}

void InputFile::close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw IoError::fromErrno(errno);
}

void InputFile::closeQuietly() noexcept {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kvirlon
