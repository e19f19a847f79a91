#pragma once
// The signals a command-line program answers (kvirlon-cli).
//
// SIGINT (Ctrl+C), SIGTERM and SIGHUP ask the run to stop: the first one is
// recorded, and since its handler is installed without SA_RESTART it also
// breaks off a blocking open() (of a FIFO report nobody reads yet, say)
// with EINTR; a second one of the same kind ends the program at once (the
// handler resets itself). A stop signal that was ignored when the program
// started (nohup) stays ignored. SIGWINCH marks the terminal's size as changed;
// its handler restarts interrupted calls, so a resize never breaks one.

namespace kvirlon {

class ProcessSignals {
public:
    static void install();

    // The first stop signal received, or 0.
    static int stopSignal();
    // True once after each change of the terminal's size (and initially).
    static bool takeResized();
};

}  // namespace kvirlon
