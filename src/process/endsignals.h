#pragma once
// SIGTERM, SIGHUP and SIGINT turned into something an event loop can wait
// for: while an EndSignals object lives, each of these signals writes its
// number as one byte into a pipe whose reading end is fd(), and the loop
// that watches fd() ends the program in its own good time (the window
// closes as by its close button).
//
// The handler only writes to the pipe (async-signal-safe) and resets
// itself: a second signal of the same kind ends the program at once, as it
// would without the handler. A signal that was ignored when the object was
// made (nohup) stays ignored. One object at a time; the destructor puts
// back the handlers it found.

#include <csignal>
#include <vector>

namespace kvirlon {

class EndSignals {
public:
    // Installs the handlers. Throws std::system_error when the pipe cannot
    // be made.
    EndSignals();
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Readable when a signal has come (non-blocking, close-on-exec).
    int fd() const { return readFd_; }
    // The numbers of the signals that came since the last call, oldest
    // first; empty when none did.
    std::vector<int> take();

private:
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    int readFd_ = -1;
    int writeFd_ = -1;
    struct sigaction old_[3]{};
    bool installed_[3]{};
};

}  // namespace kvirlon
