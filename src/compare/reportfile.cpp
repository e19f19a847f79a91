#include "reportfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cp1251.h"
#include "filestatus.h"
#include "ioerror.h"

namespace kvirlon {

ReportFile::ReportFile(std::size_t bufferSize)
    : buffer_(new char[bufferSize]), capacity_(bufferSize) {}

ReportFile::~ReportFile() {
    closeQuietly();
}

namespace {

// Whether the file st describes is one of the inputs, and one that could
// lose data by being written (a character device holds none).
bool isAnInput(const FileStatus& file, const std::vector<FileId>& inputs) {
    if (file.kind() == FileKind::CharacterDevice) return false;
    for (const FileId& input : inputs)
        if (file.id().sameAs(input)) return true;
    return false;
}

}  // namespace

void ReportFile::create(const std::string& path, const std::vector<FileId>& inputs) {
    closeQuietly();
    path_ = path;
    // The name is looked at before it is opened for writing; the check on
    // the opened file below covers a name that changes in between.
    const auto before = FileStatus::ofPath(path);
    if (before && isAnInput(*before, inputs)) throw IoError::reportIsInput(path_);
    // Opened without O_TRUNC: an input reached through this name must be
    // recognised before a single byte of it is cut.
    fd_ = FileDescriptor::openOnce(path, FileDescriptor::Access::WriteCreate);
    if (!fd_.valid()) throw IoError::fromErrno(errno, RunOperation::Create, RunFile::Report, path_);
    ownsFd_ = true;
    used_ = 0;
    checkNotAnInput(inputs);
    const auto opened = FileStatus::ofDescriptor(fd_.get());
    if (opened && opened->kind() == FileKind::Regular && !fd_.truncate())
        fail(errno, RunOperation::Create);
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
    const auto status = FileStatus::ofDescriptor(fd_.get());
    if (!status) return;
    if (isAnInput(*status, inputs)) {
        closeQuietly();
        throw IoError::reportIsInput(path_);
    }
}

void ReportFile::fail(int err, RunOperation operation) {
    closeQuietly();
    throw IoError::fromErrno(err, operation, RunFile::Report, path_);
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
    if (!stopRequested_) {
        if (!fd_.writeAll(data, count))
            throw IoError::fromErrno(errno, RunOperation::Write, RunFile::Report, path_);
        return;
    }
    // Write by write. Once a stop is asked for, the writes left (the run's
    // last lines) wait at most kStopGrace for room each and go in pieces a
    // pipe with room takes whole, so that a report nobody reads any more
    // cannot hold the program.
    constexpr int kStopGraceMs = 50;
    const std::size_t kPiece = FileDescriptor::pipeAtomicWrite();
    for (std::size_t done = 0; done < count;) {
        std::size_t piece = count - done;
        if (stopRequested_()) {
            if (fd_.waitWritable(kStopGraceMs) <= 0)
                throw IoError::fromErrno(EINTR, RunOperation::Write, RunFile::Report, path_);
            piece = std::min(piece, kPiece);
        }
        const ssize_t n = fd_.writeOnce(data + done, piece);
        if (n < 0 && errno != EINTR)
            throw IoError::fromErrno(errno, RunOperation::Write, RunFile::Report, path_);
        if (n == 0) throw IoError::fromErrno(EIO, RunOperation::Write, RunFile::Report, path_);
        if (n > 0) done += static_cast<std::size_t>(n);
    }
}

void ReportFile::close() {
    if (!fd_.valid()) return;
    flush();
    if (!ownsFd_) {
        fd_.release();
        return;
    }
    if (!fd_.close()) throw IoError::fromErrno(errno, RunOperation::Close, RunFile::Report, path_);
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
