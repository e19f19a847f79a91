#pragma once
// Owner of one POSIX file descriptor, closed when the owner goes: the one
// place where the program opens, reads, writes and closes files at the
// system-call level. Every call retries on EINTR, except the two whose names
// end in Once (for waits a signal is to end); none throws.
//
// Failures are reported by the return value with errno set (as the system
// call left it, or EIO for a write that made no progress), so each caller
// can word or map them as it needs.

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <optional>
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
    // close-on-exec added. Check valid() and errno.
    static FileDescriptor open(const std::string& path, int flags, unsigned mode = 0);
    // The same, but a signal that interrupts the open (one blocked on a FIFO
    // without a peer, say) makes it fail with EINTR instead of being retried,
    // so that the signal can end the wait.
    static FileDescriptor openOnce(const std::string& path, int flags, unsigned mode = 0);

    // How a file is opened in the program's own terms: to read; to read and
    // write (nothing is written, but a file that refuses writers fails); to
    // write, created when missing and not cut (see truncate()).
    enum class Access { Read, ReadWrite, WriteCreate };
    // openOnce() with the flags of `access` (mode 0666 when created).
    static FileDescriptor openOnce(const std::string& path, Access access);

    // Opens `path` to read without waiting: a FIFO without a writer opens at
    // once instead of blocking the caller. Reads do not wait either until
    // setBlocking() is called.
    static FileDescriptor openNoWait(const std::string& path);
    // Makes reads wait for data again (clears O_NONBLOCK). False, errno set,
    // when the system refuses.
    bool setBlocking();

    bool valid() const noexcept { return fd_ >= 0; }
    int get() const noexcept { return fd_; }
    // Gives up ownership without closing; owns nothing afterwards.
    int release() noexcept;

    // Reads until `size` bytes are in `buffer` or the end of the file comes.
    // Returns the count read (less than size only at the end of the file),
    // or -1 on a read error (the bytes read before it are in buffer).
    ssize_t readFully(void* buffer, std::size_t size);
    // The same, but a signal that interrupts the read (one whose handler was
    // installed without SA_RESTART) makes it fail with EINTR instead of
    // being retried, so that the signal can end a wait on a silent stream.
    ssize_t readFullyOnce(void* buffer, std::size_t size);
    // One read(2) of at most `size` bytes: whatever the file has ready (at
    // least one byte unless at its end), 0 at the end, -1 on failure. A
    // signal that interrupts it fails it with EINTR, as readFullyOnce.
    ssize_t readOnce(void* buffer, std::size_t size);
    // The same at file offset `offset` (pread; the file position is unused).
    ssize_t preadFully(void* buffer, std::size_t size, off_t offset);
    // Appends everything up to end of file to out. False on a read error
    // (out then holds what was read before it).
    bool readAll(std::string& out);

    // Writes every byte of data. False when not all could be written: errno
    // from write(2), or EIO when write(2) returned 0.
    bool writeAll(const void* data, std::size_t size);
    bool writeAll(std::string_view data) { return writeAll(data.data(), data.size()); }
    // One write(2) of at most `size` bytes: the count written (fewer than
    // size when a signal broke off a write blocked on a full pipe after
    // some bytes went through), or -1; a signal that interrupts it before
    // any byte went through fails it with EINTR instead of being retried.
    ssize_t writeOnce(const void* data, std::size_t size);
    // The same at file offset `offset` (pwrite).
    bool pwriteAll(const void* data, std::size_t size, off_t offset);

    // The file position; nothing (errno set) when there is none, as in a pipe.
    std::optional<std::uint64_t> position() const;
    bool seekTo(std::uint64_t offset);
    // The offset of the file's end (a block device's capacity), found
    // without moving the position.
    std::optional<std::uint64_t> endOffset() const;
    // The first offset at or after `offset` that may hold data, as far as the
    // file system tells (it moves the position). Nothing with errno set:
    // ENXIO when only a hole follows up to the end.
    std::optional<std::uint64_t> nextData(std::uint64_t offset) const;
    // Tells the system that the file will be read from its start to its end.
    void adviseSequential();
    // Cuts the file to 0 bytes. False with errno set.
    bool truncate();
    // Waits at most timeoutMs for a read (a write) to find bytes (room) or
    // the end at once: 1 when it would, 0 when that did not come in time,
    // -1 with errno set on failure (EINTR when a signal broke the wait off).
    int waitReadable(int timeoutMs) const;
    int waitWritable(int timeoutMs) const;
    // The most bytes a pipe takes in one write without splitting it.
    static std::size_t pipeAtomicWrite();

    // Closes now and owns nothing afterwards. False when close(2) reports an
    // error other than EINTR (on Linux the descriptor is released even then,
    // so it is never retried, and EINTR means only that the close was
    // interrupted after the release).
    bool close();

    // The same policy for a bare descriptor.
    static bool closeFd(int fd);

private:
    int fd_;
};

}  // namespace kvirlon
