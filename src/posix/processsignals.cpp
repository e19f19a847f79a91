#include "processsignals.h"

#include <csignal>
#include <initializer_list>

namespace kvirlon {

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
volatile std::sig_atomic_t gResized = 1;

extern "C" void onStop(int signal) {
    if (gStopSignal == 0) gStopSignal = signal;
}

extern "C" void onResize(int) {
    gResized = 1;
}

}  // namespace

void ProcessSignals::install() {
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    // glibc's SA_RESETHAND is the sign bit, spelt as an unsigned constant.
    stop.sa_flags = static_cast<int>(SA_RESETHAND);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by whoever started us (nohup, a background job
        // of a non-interactive shell) stays ignored.
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &stop, nullptr);
    }

    struct sigaction resize {};
    resize.sa_handler = onResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, nullptr);
}

int ProcessSignals::stopSignal() {
    return gStopSignal;
}

bool ProcessSignals::takeResized() {
    if (gResized == 0) return false;
    gResized = 0;
    return true;
}

}  // namespace kvirlon
