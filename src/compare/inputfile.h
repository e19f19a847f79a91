#pragma once
// One input file of a comparison run: a file read in blocks at given
// offsets, or a stream read from its start to its end. It is never written.
//
// Failures throw IoError carrying the input's RunFile, path and operation. The
// destructor closes a file still open and ignores any failure of that close.

#include <cstddef>
#include <cstdint>
#include <string>

#include "filedescriptor.h"
#include "fileid.h"
#include "runfailure.h"

namespace kvirlon {

class InputFile {
public:
    // which: Input1 or Input2, named in the failures.
    explicit InputFile(RunFile which) : which_(which) {}
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens an existing file for reading and writing (readOnly: for reading
    // only). Returns false with errno set when that fails; a folder fails
    // with EISDIR.
    bool open(const std::string& path, bool readOnly);
    // Takes fd, an open descriptor of a file or block device, as its own
    // (closed with the file); path names it. False with errno set as open().
    bool own(FileDescriptor fd, const std::string& path);
    // Uses the descriptor fd, already open and left open by close(); path
    // names it in failures. Returns false with errno set when fd cannot be
    // looked at or is a folder. A regular file or block device is taken
    // from its current position on (offset 0 of this input is the byte at
    // that position, as a shell's `{ read; cmd; } <file` expects), and
    // close() leaves the position after the last byte read.
    bool adopt(int fd, const std::string& path);

    RunFile which() const { return which_; }
    const FileId& id() const { return id_; }
    const std::string& path() const { return path_; }
    // A regular file or a block device: a size, and reads at any offset.
    bool seekable() const { return seekable_; }
    // A regular file that says it holds no bytes (files under /proc do,
    // and still have content).
    bool emptyRegular() const { return emptyRegular_; }

    // Size in bytes, as the file states it now: a regular file's length, a
    // block device's capacity (from an adopted descriptor's starting
    // position on), 0 for anything else. Throws IoError.
    std::uint64_t size() const;

    // Reads up to count bytes at offset into buffer; fewer only where the
    // file ends (0 at or past its end). Throws IoError on a read failure.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count);
    // Reads the next count bytes from the current position; fewer only where
    // the input ends. Throws IoError on a read failure; a signal whose handler
    // does not restart calls (the command line's stop signals) fails a
    // blocked read with IoError EINTR.
    std::size_t read(char* buffer, std::size_t count);
    // Reads what the input has ready from the current position, at most
    // count bytes (count > 0): at least one byte, or 0 at its end. Throws
    // IoError as read().
    std::size_t readSome(char* buffer, std::size_t count);
    // Whether a read would find bytes (or the end) at once: waits up to
    // timeoutMs for them. false when they have not come by then, or when a
    // signal broke the wait off; true also when the input cannot be waited
    // on (the read then tells what is wrong).
    bool waitReady(int timeoutMs) const noexcept;
    // Counts the bytes before offset as read (a hole passed over), for the
    // position close() leaves.
    void noteRead(std::uint64_t offset) { readEnd_ = offset > readEnd_ ? offset : readEnd_; }

    // The first offset at or after offset that may hold data, as far as the
    // file system tells (bytes in between are a hole, read as zeros); offset
    // itself when that is not known or offset is at or past the end.
    std::uint64_t dataFrom(std::uint64_t offset) const noexcept;

    // Closes the file (a descriptor given to adopt() is only let go, at the
    // position after the last byte read when it is seekable); throws
    // IoError if the system reports a failure.
    void close();
    // Closes the file, if open, ignoring any failure.
    void closeQuietly() noexcept;

private:
    bool take(FileDescriptor fd, bool owned, const std::string& path);
    void letGo() noexcept;

    RunFile which_;
    FileDescriptor fd_;
    bool owned_ = true;
    std::string path_;
    FileId id_;
    bool seekable_ = false;
    bool emptyRegular_ = false;
    std::uint64_t base_ = 0;     // an adopted descriptor's position when adopted
    std::uint64_t readEnd_ = 0;  // the end of the bytes read at offsets, from base_
};

}  // namespace kvirlon
