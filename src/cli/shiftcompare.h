#pragma once
// kvirlon-cli's shift-aware comparison (--shifts): both inputs read in
// blocks and fed to a ShiftAligner, every event written to the report as a
// ShiftReportLayout line between the header, the rule line and the closing
// rule line.
//
// Inputs: files are read at offsets up to their real end (the size they
// state only steers the progress); anything else (pipe, FIFO, character
// device, an empty-looking regular file such as those under /proc) as a
// stream from its current position, as its bytes arrive. The same stream
// named twice with the same skip is read once and compared with itself.
// A descriptor given for an input (standard input) is adopted and left
// open, after the last byte read. The skips are passed over (a stream's
// read and dropped); offsets in the report stay absolute in each file.
//
// Order of work: the inputs are opened, the skips passed over, then the
// report is created (or attached to reportFd); a report that is one of the
// inputs is refused before anything of it is cut. Memory: the aligner's,
// fixed by the bound, and one report buffer.
//
// Failures throw IoError with the facts of the file concerned: EmptyPath,
// OpenFailed (errno EINTR when a stop signal broke off the open of a FIFO),
// ReportIsInput, Io (EINTR when a stop broke off a wait for an input before
// the report was begun, or a blocked write of the report). Files opened so
// far are closed first. Once the report is begun, a stop (stopRequested()
// true, looked at after each block, or a signal breaking off a wait for a
// stream) ends the run with the closing rule line and outcome Aborted.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "reportlayout.h"

namespace kvirlon {

struct ShiftSettings {
    std::string file1, file2, report;  // paths, as given; "" is refused unless a descriptor is
    int input1Fd = -1, input2Fd = -1;  // an open input to use instead of its path
    int reportFd = -1;                 // an open descriptor to write the report to
    std::uint64_t skip1 = 0, skip2 = 0;
    std::size_t bound = std::size_t{64} * 1024;  // 1 to 2^30, as ShiftAligner takes it
    Representations rep;
    bool dos = false;   // report lines as code page 866 holds them
    bool utf8 = false;  // report written in UTF-8
    std::size_t blockSize = std::size_t(256) << 10;
};

struct ShiftProgress {
    std::function<bool()> stopRequested;
    // The report's header is written: from now on it is not the old one.
    std::function<void()> reportBegun;
    // Percent of both inputs' stated sizes read (files only) ...
    std::function<void(int)> percent;
    // ... or, with a stream among the inputs, the bytes of file 1 read.
    std::function<void(std::uint64_t)> bytes;
};

struct ShiftSummary {
    bool aborted = false;
    std::uint64_t lines = 0;             // event lines written
    std::uint64_t substituted = 0;       // substitution lines
    std::uint64_t inserted = 0;          // bytes of file 2 in insertion lines
    std::uint64_t deleted = 0;           // bytes of file 1 in deletion lines
    std::uint64_t read1 = 0, read2 = 0;  // bytes read after the skips
};

class ShiftCompare {
public:
    static ShiftSummary run(const ShiftSettings& settings, const ShiftProgress& progress);
};

}  // namespace kvirlon
