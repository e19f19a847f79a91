#include "inputfile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "ioerror.h"

namespace kvirlon {

InputFile::~InputFile() {
    closeQuietly();
}

bool InputFile::open(const std::string& path, bool readOnly) {
    closeQuietly();
    FileDescriptor fd = FileDescriptor::openOnce(path, readOnly ? O_RDONLY : O_RDWR);
    if (!fd.valid()) return false;
    return take(std::move(fd), true, path);
}

bool InputFile::own(FileDescriptor fd, const std::string& path) {
    closeQuietly();
    return take(std::move(fd), true, path);
}

bool InputFile::adopt(int fd, const std::string& path) {
    closeQuietly();
    return take(FileDescriptor(fd), false, path);
}

bool InputFile::take(FileDescriptor fd, bool owned, const std::string& path) {
    struct stat st {};
    int err = 0;
    if (::fstat(fd.get(), &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    if (err != 0) {
        if (!owned) fd.release();
        errno = err;
        return false;
    }
    id_ = FileId{st.st_dev, st.st_ino, true};
    seekable_ = S_ISREG(st.st_mode) || S_ISBLK(st.st_mode);
    emptyRegular_ = S_ISREG(st.st_mode) && st.st_size == 0;
    base_ = 0;
    readEnd_ = 0;
    if (seekable_ && !owned) {
        const off_t at = ::lseek(fd.get(), 0, SEEK_CUR);
        if (at > 0) base_ = static_cast<std::uint64_t>(at);
    }
    if (seekable_) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = std::move(fd);
    owned_ = owned;
    path_ = path;
    return true;
}

std::uint64_t InputFile::size() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        throw IoError::fromErrno(errno, RunOperation::Size, which_, path_);
    std::uint64_t end = 0;
    if (S_ISREG(st.st_mode)) {
        end = static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISBLK(st.st_mode)) {
        // Taken without moving the position, which an adopted descriptor keeps.
        const off_t at = ::lseek(fd_.get(), 0, SEEK_CUR);
        const off_t last = ::lseek(fd_.get(), 0, SEEK_END);
        if (last < 0) throw IoError::fromErrno(errno, RunOperation::Size, which_, path_);
        if (at >= 0) ::lseek(fd_.get(), at, SEEK_SET);
        end = static_cast<std::uint64_t>(last);
    }
    return end > base_ ? end - base_ : 0;
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    const ssize_t got = fd_.preadFully(buffer, count, static_cast<off_t>(base_ + offset));
    if (got < 0) throw IoError::fromErrno(errno, RunOperation::Read, which_, path_);
    noteRead(offset + static_cast<std::uint64_t>(got));
    return static_cast<std::size_t>(got);
}

std::size_t InputFile::read(char* buffer, std::size_t count) {
    const ssize_t got = fd_.readFullyOnce(buffer, count);
    if (got < 0) throw IoError::fromErrno(errno, RunOperation::Read, which_, path_);
    return static_cast<std::size_t>(got);
}

std::size_t InputFile::readSome(char* buffer, std::size_t count) {
    const ssize_t got = fd_.readOnce(buffer, count);
    if (got < 0) throw IoError::fromErrno(errno, RunOperation::Read, which_, path_);
    return static_cast<std::size_t>(got);
}

bool InputFile::waitReady(int timeoutMs) const noexcept {
    struct pollfd p {
        fd_.get(), POLLIN, 0
    };
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0) return errno != EINTR;
    return n > 0;
}

std::uint64_t InputFile::dataFrom(std::uint64_t offset) const noexcept {
    // An adopted descriptor's position must stay where it is: SEEK_DATA
    // moves it, so it is asked only of files the run opened itself.
    if (!owned_) return offset;
    const off_t data = ::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    struct stat st {};
    // No data after offset: a hole up to the end of the file, if the end lies further.
    if (errno == ENXIO && ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > offset)
        return static_cast<std::uint64_t>(st.st_size);
    return offset;
}

void InputFile::letGo() noexcept {
    if (seekable_ && fd_.valid())
        ::lseek(fd_.get(), static_cast<off_t>(base_ + readEnd_), SEEK_SET);
    fd_.release();
}

void InputFile::close() {
    if (!owned_) {
        letGo();
        return;
    }
    if (!fd_.close()) throw IoError::fromErrno(errno, RunOperation::Close, which_, path_);
}

void InputFile::closeQuietly() noexcept {
    if (!owned_)
        letGo();
    else
        fd_.close();
}

}  // namespace kvirlon
