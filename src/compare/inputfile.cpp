/*
 * Wraps one input's descriptor so a run can read it at offsets or as a stream, turning every
 * failed system call into an IoError. open(), own() and adopt() each close whatever was held and
 * then go through take(), which records the file's identity and whether it is seekable. For an
 * adopted seekable descriptor, take() also records the starting position as base_. Offset reads
 * add base_ and advance readEnd_, which letGo() uses to leave a borrowed descriptor just past the
 * bytes consumed; owned descriptors are closed instead.
 */
#include "inputfile.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "filestatus.h"
#include "ioerror.h"

namespace kvirlon {

InputFile::~InputFile() {
    closeQuietly();
}

bool InputFile::open(const std::string& path, bool readOnly) {
    closeQuietly();
    FileDescriptor fd = FileDescriptor::openOnce(
        path, readOnly ? FileDescriptor::Access::Read : FileDescriptor::Access::ReadWrite);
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
    const auto status = FileStatus::ofDescriptor(fd.get());
    // errno is saved before any other call can overwrite it, and a folder fails as EISDIR.
    const int err = !status ? errno : status->kind() == FileKind::Folder ? EISDIR : 0;
    if (err != 0) {
        // A refused borrowed descriptor is released rather than kept, so it stays the caller's.
        if (!owned) fd.release();
        errno = err;
        return false;
    }
    id_ = status->id();
    seekable_ = status->seekable();
    emptyRegular_ = status->kind() == FileKind::Regular && status->size() == 0;
    base_ = 0;
    readEnd_ = 0;
    // Input offsets count from here: adopted at position 100, readAt(5) reads byte 105.
    if (seekable_ && !owned) {
        base_ = fd.position().value_or(0);
    }
    if (seekable_) fd.adviseSequential();
    fd_ = std::move(fd);
    owned_ = owned;
    path_ = path;
    return true;
}

std::uint64_t InputFile::size() const {
    const auto status = FileStatus::ofDescriptor(fd_.get());
    if (!status) throw IoError::fromErrno(errno, RunOperation::Size, which_, path_);
    std::uint64_t end = 0;
    if (status->kind() == FileKind::Regular) {
        end = status->size();
    } else if (status->kind() == FileKind::BlockDevice) {
        // Taken without moving the position, which an adopted descriptor keeps.
        const auto last = fd_.endOffset();
        if (!last) throw IoError::fromErrno(errno, RunOperation::Size, which_, path_);
        end = *last;
    }
    // A base past the current end, as when the file has shrunk, gives 0 instead of wrapping. For
    // example, end 50 with base 100 gives 0.
    return end > base_ ? end - base_ : 0;
}

std::size_t InputFile::readAt(std::uint64_t offset, char* buffer, std::size_t count) {
    const ssize_t got = fd_.preadFully(buffer, count, static_cast<off_t>(base_ + offset));
    if (got < 0) throw IoError::fromErrno(errno, RunOperation::Read, which_, path_);
    // readEnd_ only grows, to the end of what was returned, so a later letGo() can seek past it.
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
    const int n = fd_.waitReadable(timeoutMs);
    if (n < 0) return errno != EINTR;
    return n > 0;
}

std::uint64_t InputFile::dataFrom(std::uint64_t offset) const noexcept {
    // An adopted descriptor's position must stay where it is: SEEK_DATA
    // moves it, so it is asked only of files the run opened itself.
    if (!owned_) return offset;
    // std::max keeps the answer from going backwards if the file system reports data before
    // offset.
    if (const auto data = fd_.nextData(offset)) return std::max(offset, *data);
    if (errno != ENXIO) return offset;
    // No data after offset: a hole up to the end of the file, if the end lies further.
    const auto status = FileStatus::ofDescriptor(fd_.get());
    // ENXIO inside a regular file means only a hole remains, so the end is returned: size 4096 and
    // offset 1000 give 4096.
    if (status && status->kind() == FileKind::Regular && status->size() > offset)
        return status->size();
    return offset;
}

void InputFile::letGo() noexcept {
    // Base 100 with 40 bytes read leaves the shared position at 140.
    if (seekable_ && fd_.valid()) fd_.seekTo(base_ + readEnd_);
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
