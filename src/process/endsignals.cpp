/*
 * Turns the three kSignals into bytes on a pipe that the program reads outside handler context.
 * The constructor publishes the pipe's write end in gWriteFd before installing any handler. The
 * handler writes the signal number as one byte, and take() drains the read end. The destructor
 * restores the old handlers before it clears gWriteFd and closes both ends.
 */
#include "endsignals.h"

#include "filedescriptor.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kvirlon {

namespace {

// The pipe's writing end for the handler; -1 while no object lives.
volatile sig_atomic_t gWriteFd = -1;

void onEndSignal(int number) {
    // The handler saves and restores errno so that its write cannot change the errno seen by the
    // code it interrupted.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds news of a signal: losing this one is fine.
    if (gWriteFd >= 0) {
        const ssize_t written = ::write(gWriteFd, &byte, 1);
        static_cast<void>(written);
    }
    errno = savedErrno;
}

}  // namespace

EndSignals::EndSignals() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    readFd_ = ends[0];
    writeFd_ = ends[1];
    gWriteFd = writeFd_;
    for (int i = 0; i < 3; ++i) {
        struct sigaction old {};
        // A signal that was ignored at start stays ignored. Because of SA_RESETHAND, a second
        // signal of the same kind gets the previous default action.
        if (::sigaction(kSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESTART | SA_RESETHAND);  // sa_flags is an int
        installed_[i] = ::sigaction(kSignals[i], &action, &old_[i]) == 0;
    }
}

EndSignals::~EndSignals() {
    for (int i = 0; i < 3; ++i)
        if (installed_[i]) ::sigaction(kSignals[i], &old_[i], nullptr);
    gWriteFd = -1;
    FileDescriptor::closeFd(readFd_);
    FileDescriptor::closeFd(writeFd_);
}

std::vector<int> EndSignals::take() {
    std::vector<int> numbers;
    unsigned char buffer[64];
    for (;;) {
        const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // The pipe is non-blocking, so an empty pipe ends the loop with EAGAIN instead of waiting.
        if (got <= 0) break;
        numbers.insert(numbers.end(), buffer, buffer + got);
    }
    return numbers;
}

}  // namespace kvirlon
