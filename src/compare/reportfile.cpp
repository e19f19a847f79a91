#include "reportfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cp1251.h"
#include "ioerror.h"

namespace kvirlon {

ReportFile::ReportFile(std::size_t bufferSize)
    : buffer_(new char[bufferSize]), capacity_(bufferSize) {}

ReportFile::~ReportFile() {
    closeQuietly();
}

void ReportFile::create(const std::string& path, const std::vector<FileId>& inputs) {
    closeQuietly();
    // Opened without O_TRUNC: an input reached through this name must be
    // recognised before a single byte of it is cut.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw IoError::fromErrno(errno);
    fd_ = fd;
    ownsFd_ = true;
    used_ = 0;
    checkNotAnInput(inputs);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd_, 0) != 0) {
        const int err = errno;
        closeQuietly();
        throw IoError::fromErrno(err);
    }
}

void ReportFile::attach(int fd, const std::vector<FileId>& inputs) {
    closeQuietly();
    fd_ = fd;
    ownsFd_ = false;
    used_ = 0;
    checkNotAnInput(inputs);
}

void ReportFile::checkNotAnInput(const std::vector<FileId>& inputs) {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return;
    const FileId self{st.st_dev, st.st_ino, true};
    for (const FileId& input : inputs) {
        if (self.sameAs(input)) {
            closeQuietly();
            throw IoError(IoError::kSharingViolation);
        }
    }
}

void ReportFile::convertToUtf8() {
    if (!utf8_) utf8_.reset(new char[capacity_ * Cp1251::kMaxUtf8PerByte]);
}

void ReportFile::writeLine(std::string_view line) {
    if (line.size() + 2 > capacity_) {  // longer than the whole buffer
        flush();
        for (std::size_t done = 0; done < line.size(); done += capacity_)
            writeOut(line.data() + done, std::min(capacity_, line.size() - done));
        writeOut("\r\n", 2);
        return;
    }
    char* p = space(line.size() + 2);
    std::memcpy(p, line.data(), line.size());
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
    commit(line.size() + 2);
}

void ReportFile::flush() {
    const std::size_t n = used_;
    used_ = 0;
    writeOut(buffer_.get(), n);
}

void ReportFile::writeOut(const char* data, std::size_t count) {
    if (!utf8_) return writeAll(data, count);
    writeAll(utf8_.get(), Cp1251::toUtf8(data, count, utf8_.get()));
}

void ReportFile::writeAll(const char* data, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, data + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError::fromErrno(errno);
        }
        done += static_cast<std::size_t>(n);
    }
}

void ReportFile::close() {
    if (fd_ < 0) return;
    flush();
    const int fd = fd_;
    const bool owns = ownsFd_;
    fd_ = -1;
    if (owns && ::close(fd) != 0 && errno != EINTR) throw IoError::fromErrno(errno);
}

void ReportFile::closeQuietly() noexcept {
    if (fd_ >= 0) {
        try {
            flush();
        } catch (const IoError&) {
            // The run is already failing; its first error is the one that counts.
        }
        if (ownsFd_) ::close(fd_);
    }
    fd_ = -1;
    used_ = 0;
}

}  // namespace kvirlon
