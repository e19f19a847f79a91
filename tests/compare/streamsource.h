#pragma once
// Inputs that are not files: a pipe and a named pipe (FIFO), each fed with
// given bytes by a thread that then closes its end, as a writing program
// would. SIGPIPE must be ignored while they are in use: a writer whose reader
// has gone ends with EPIPE.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "filedescriptor.h"

namespace kvirlon::test {

class FedPipe {
public:
    explicit FedPipe(std::string bytes) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read_ = fds[0];
        writer_ = std::thread(
            [fd = fds[1], bytes = std::move(bytes)] { FileDescriptor(fd).writeAll(bytes); });
    }
    ~FedPipe() {
        ::close(read_);
        writer_.join();
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;

    // The read end, open until this goes.
    int fd() const { return read_; }

private:
    int read_ = -1;
    std::thread writer_;
};

// A pipe whose writer hands over its pieces one by one with a pause before
// each piece after the first, then closes its end: a slow producer. An
// empty last piece makes the end come a pause after the last bytes.
class TricklingPipe {
public:
    TricklingPipe(std::vector<std::string> pieces, std::chrono::milliseconds pause) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read_ = fds[0];
        writer_ = std::thread([fd = fds[1], pieces = std::move(pieces), pause] {
            FileDescriptor out(fd);
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                if (k > 0) std::this_thread::sleep_for(pause);
                if (!pieces[k].empty()) out.writeAll(pieces[k]);
            }
        });
    }
    ~TricklingPipe() {
        ::close(read_);
        writer_.join();
    }
    TricklingPipe(const TricklingPipe&) = delete;
    TricklingPipe& operator=(const TricklingPipe&) = delete;

    int fd() const { return read_; }

private:
    int read_ = -1;
    std::thread writer_;
};

class FedFifo {
public:
    // Keep bytes below the pipe's capacity (64 KiB): the writer is only
    // let go of by a reader.
    FedFifo(std::string path, std::string bytes) : path_(std::move(path)) {
        if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        writer_ = std::thread([path = path_, bytes = std::move(bytes)] {
            FileDescriptor::open(path, O_WRONLY).writeAll(bytes);
        });
    }
    ~FedFifo() {
        // A writer still waiting for a reader is let through.
        FileDescriptor reader = FileDescriptor::open(path_, O_RDONLY | O_NONBLOCK);
        writer_.join();
    }
    FedFifo(const FedFifo&) = delete;
    FedFifo& operator=(const FedFifo&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::thread writer_;
};

}  // namespace kvirlon::test
