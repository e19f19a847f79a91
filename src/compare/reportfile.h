#pragma once
// The report text file of a comparison run, written through one large
// buffer. Lines are given without their line end; each gets CR LF.
// Bytes reach the file when the buffer fills and at close().
//
// Every failure throws IoError (file Report, with its path and operation).
// closeQuietly() and the destructor write out what is buffered as far as
// they can and close, ignoring any failure.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filedescriptor.h"
#include "fileid.h"
#include "runfailure.h"

namespace kvirlon {

class ReportFile {
public:
    explicit ReportFile(std::size_t bufferSize = std::size_t(1) << 20);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    // Creates the file at path, or empties an existing one. If path leads to
    // one of the inputs (same name, symbolic or hard link, /proc/self/fd),
    // throws IoError ReportIsInput and leaves that file untouched: the
    // file the name leads to is looked at before it is opened (so an input
    // is never opened for writing, and one that cannot be written is still
    // refused as an input), and once more on the opened file before
    // anything is cut. A character device (/dev/null, a terminal) holds no
    // data to lose and is never refused, even when an input is that device.
    void create(const std::string& path, const std::vector<FileId>& inputs);

    // Writes to a descriptor the caller has opened (standard output, say)
    // instead of a file of its own; path names it in failures. close()
    // flushes but leaves it open. Throws IoError ReportIsInput when it is one of the
    // inputs (a character device never is).
    void attach(int fd, const std::string& path, const std::vector<FileId>& inputs);

    // From now on, once stopRequested() is true (a signal also breaks off a
    // write blocked on a full pipe), each write waits at most 50 ms for room
    // and then fails with IoError EINTR (a report nobody reads any more);
    // the bytes still buffered are then dropped, so that closing does not
    // wait again. A reader that goes on reading still gets every line. An
    // empty function: writes always go on to their end.
    void setInterruptible(std::function<bool()> stopRequested) {
        stopRequested_ = std::move(stopRequested);
    }

    // From now on, takes the lines as code page 1251 and writes them out
    // converted to UTF-8 (the buffered bytes are converted as they go out).
    void convertToUtf8();

    // Appends one line and CR LF.
    void writeLine(std::string_view line);

    // Room for at least n bytes at the end of the buffer, flushing first if
    // needed (n at most the buffer size); commit() then takes the bytes.
    char* space(std::size_t n) {
        if (capacity_ - used_ < n) flush();
        return buffer_.get() + used_;
    }
    void commit(std::size_t n) { used_ += n; }

    // Writes out the buffer, then closes the file. Throws IoError.
    void close();
    void closeQuietly() noexcept;

private:
    void flush();
    void writeOut(const char* data, std::size_t count);
    void writeAll(const char* data, std::size_t count);
    void checkNotAnInput(const std::vector<FileId>& inputs);
    [[noreturn]] void fail(int err, RunOperation operation);

    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> utf8_;  // room for the UTF-8 form of a full buffer, when converting
    FileDescriptor fd_;
    bool ownsFd_ = false;
    std::function<bool()> stopRequested_;
    std::string path_;
};

}  // namespace kvirlon
