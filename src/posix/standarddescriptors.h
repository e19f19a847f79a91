#pragma once
// Standard input, output and error before the program opens anything.
//
// A program started with one of the descriptors 0, 1, 2 closed would get
// that number for the next file it opens, and whatever it later writes to
// "standard error" or "standard output" would land in that file (an input,
// say). ensureOpen() closes that door first, with stand-ins that make any
// later use fail as the closed descriptor would have: a read of standard
// input and a write to standard output or error fail with EBADF, so a
// report sent to a closed standard output, or an input read from a closed
// standard input, is trouble and not a silent success.

namespace kvirlon {

class StandardDescriptors {
public:
    // Opens /dev/null on each of the descriptors 0, 1, 2 that is closed:
    // 0 for writing only, 1 and 2 for reading only (kept across exec like
    // any standard descriptor). Returns false when one of them stays closed
    // (/dev/null could not be opened); the caller should then open nothing
    // and end.
    static bool ensureOpen();
};

}  // namespace kvirlon
