#include "inputfile.h"

#include <fcntl.h>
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
    if (seekable_) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = std::move(fd);
    owned_ = owned;
    path_ = path;
    return true;
}

std::uint64_t InputFile::size() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) throw IoError::fromErrno(errno, which_, path_);
    if (S_ISREG(st.st_mode)) return static_cast<std::uint64_t>(st.st_size);
    if (S_ISBLK(st.st_mode)) {
        const off_t end = ::lseek(fd_.get(), 0, SEEK_END);
        if (end < 0) throw IoError::fromErrno(errno, which_, path_);
        return static_cast<std::uint64_t>(end);
    }
    return 0;
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    const ssize_t got = fd_.preadFully(buffer, count, static_cast<off_t>(offset));
    if (got < 0) throw IoError::fromErrno(errno, which_, path_);
    return static_cast<std::size_t>(got);
}

std::size_t InputFile::read(char* buffer, std::size_t count) {
    const ssize_t got = fd_.readFullyOnce(buffer, count);
    if (got < 0) throw IoError::fromErrno(errno, which_, path_);
    return static_cast<std::size_t>(got);
}

std::uint64_t InputFile::dataFrom(std::uint64_t offset) const noexcept {
    const off_t data = ::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    struct stat st {};
    // No data after offset: a hole up to the end of the file, if the end lies further.
    if (errno == ENXIO && ::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) > offset)
        return static_cast<std::uint64_t>(st.st_size);
    return offset;
}

void InputFile::close() {
    if (!owned_) {
        fd_.release();
        return;
    }
    if (!fd_.close()) throw IoError::fromErrno(errno, which_, path_);
}

void InputFile::closeQuietly() noexcept {
    if (!owned_)
        fd_.release();
    else
        fd_.close();
}

}  // namespace kvirlon
