#pragma once
// Owner of one POSIX file descriptor, closed when the owner goes. Used by the
// profile and history files, which need to tell an open failure, a read or
// write failure and a failing close apart.

#include <string>
#include <string_view>

namespace kvirlon {

class FileDescriptor {
public:
    // Takes ownership of fd (-1: owns nothing).
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // open(2) with the given flags (and mode when O_CREAT is among them),
    // close-on-exec added, retried on EINTR. Check valid() and errno.
    static FileDescriptor open(const std::string& path, int flags, unsigned mode = 0);

    bool valid() const noexcept { return fd_ >= 0; }
    int get() const noexcept { return fd_; }

    // Appends everything up to end of file to out. False on a read error
    // (out then holds what was read before it).
    bool readAll(std::string& out);
    // Writes every byte of data; false when not all could be written.
    bool writeAll(std::string_view data);
    // Closes now; false when close(2) reports an error. Owns nothing afterwards.
    bool close();

private:
    int fd_;
};

}  // namespace kvirlon
