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
    path_ = path;
    // Opened without O_TRUNC: an input reached through this name must be
    // recognised before a single byte of it is cut.
    fd_ = FileDescriptor::openOnce(path, O_WRONLY | O_CREAT, 0666);
    if (!fd_.valid()) throw IoError::fromErrno(errno, RunFile::Report, path_);
    ownsFd_ = true;
    used_ = 0;
    checkNotAnInput(inputs);
    struct stat st {};
    if (::fstat(fd_.get(), &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd_.get(), 0) != 0)
        fail(errno);
}

void ReportFile::attach(int fd, const std::string& path, const std::vector<FileId>& inputs) {
    closeQuietly();
    path_ = path;
    fd_ = FileDescriptor(fd);
    ownsFd_ = false;
    used_ = 0;
    checkNotAnInput(inputs);
}

void ReportFile::checkNotAnInput(const std::vector<FileId>& inputs) {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return;
    const FileId self{st.st_dev, st.st_ino, true};
    for (const FileId& input : inputs) {
        if (self.sameAs(input)) {
            closeQuietly();
            throw IoError::reportIsInput(path_);
        }
    }
}

void ReportFile::fail(int err) {
    closeQuietly();
    throw IoError::fromErrno(err, RunFile::Report, path_);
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
    if (!fd_.writeAll(data, count)) throw IoError::fromErrno(errno, RunFile::Report, path_);
}

void ReportFile::close() {
    if (!fd_.valid()) return;
    flush();
    if (!ownsFd_) {
        fd_.release();
        return;
    }
    if (!fd_.close()) throw IoError::fromErrno(errno, RunFile::Report, path_);
}

void ReportFile::closeQuietly() noexcept {
    if (fd_.valid()) {
        try {
            flush();
        } catch (const IoError&) {
            // The run is already failing; its first error is the one that counts.
        }
    }
    if (!ownsFd_) fd_.release();
    fd_.close();
    used_ = 0;
}

}  // namespace kvirlon
