#pragma once
// One input file of a comparison run, read in blocks at given offsets.
//
// The file is opened for reading and writing (so read-only files and files
// that refuse writers fail to open), but it is never written. Sizes and
// offsets are 64-bit. The destructor closes a file still open and ignores
// any failure of that close.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fileid.h"

namespace kvirlon {

class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens an existing file. Returns false (errno set) when that fails,
    // including for a folder; the run reports this with its own message.
    bool open(const std::string& path);
    bool isOpen() const { return fd_ >= 0; }
    const FileId& id() const { return id_; }

    // Size in bytes: a regular file's length, a block device's capacity,
    // 0 for anything else. Throws IoError.
    std::uint64_t size() const;

    // Reads up to count bytes at offset into buffer; fewer only where the
    // file ends (0 at or past its end). Throws IoError on a read failure.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t count) const;

    // The first offset at or after offset that may hold data, as far as the
    // file system tells (bytes in between are a hole, read as zeros); offset
    // itself when that is not known or offset is at or past the end.
    std::uint64_t dataFrom(std::uint64_t offset) const noexcept;

    // Closes the file; throws IoError if the system reports a failure.
    void close();
    // Closes the file, if open, ignoring any failure.
    void closeQuietly() noexcept;

private:
    int fd_ = -1;
    FileId id_;
};

}  // namespace kvirlon
