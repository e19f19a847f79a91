/*
 * Runs the shift-aware comparison. ShiftRun opens both inputs, consumes each stream's skipped
 * bytes, and writes the report's header and rule. It then feeds blocks of both inputs into a
 * ShiftAligner, writes one report line per event it returns, and ends with a second rule. A
 * seekable input is read at explicit offsets past its skip, while a pipe or a regular file stating
 * zero size is read in order as a stream. Any exception closes the report and the inputs quietly
 * and is rethrown, and a stop ends the run early with the summary marked aborted.
 */
#include "shiftcompare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "inputfile.h"
#include "ioerror.h"
#include "reportfile.h"
#include "shiftaligner.h"
#include "shiftreportlayout.h"

namespace kvirlon {

namespace {

// One input: the file, where its next bytes come from, what is known of it.
struct Side {
    explicit Side(RunFile which) : file(which) {}

    InputFile file;
    bool stream = false;
    std::uint64_t skip = 0;
    std::uint64_t next = 0;    // bytes read after the skip
    std::uint64_t stated = 0;  // a file's size after the skip, as stated at the start
    bool ended = false;

    // Reads up to count bytes after the ones read so far: fewer, at least
    // one, as a stream has them ready; 0 at the end.
    std::size_t readNext(char* to, std::size_t count) {
        // A stream can only be read onward, so it uses readSome; a seekable file is read at an
        // absolute offset past its skip, which is why its skip is never consumed.
        const std::size_t got =
            stream ? file.readSome(to, count) : file.readAt(skip + next, to, count);
        next += got;
        // Once ended, feed no longer reads this side.
        if (got == 0) ended = true;
        return got;
    }
};

class ShiftRun {
public:
    ShiftRun(const ShiftSettings& s, const ShiftProgress& p)
        : s_(s), p_(p), aligner_(s.bound), block_(std::max<std::size_t>(s.blockSize, 1)) {
        in1_.skip = s.skip1;
        in2_.skip = s.skip2;
    }

    ShiftSummary run() {
        try {
            open(in1_, s_.file1, s_.input1Fd);
            open(in2_, s_.file2, s_.input2Fd);
            // The same stream twice is read once and compared with itself.
            mirror_ = in1_.stream && in2_.stream && in1_.skip == in2_.skip &&
                      in1_.file.id().sameAs(in2_.file.id());
            skip(in1_);
            if (!mirror_) skip(in2_);
            writeReport();
            in2_.file.close();
            in1_.file.close();
        } catch (...) {
            // All three are closed without throwing again, so the first error is the one that
            // propagates.
            report_.closeQuietly();
            in2_.file.closeQuietly();
            in1_.file.closeQuietly();
            throw;
        }
        return summary_;
    }

private:
    void open(Side& in, const std::string& path, int fd) {
        const RunFile which = in.file.which();
        // A descriptor from the caller needs no path; only a missing descriptor together with an
        // empty path is an EmptyPath failure.
        if (fd < 0 && path.empty())
            throw IoError(RunFailure{which, FailureCause::EmptyPath, 0, 0, path});
        const bool opened = fd >= 0 ? in.file.adopt(fd, path) : in.file.open(path, true);
        if (!opened) throw IoError(RunFailure{which, FailureCause::OpenFailed, errno, 0, path});
        // A regular file stating zero size is read to its real end as a stream rather than
        // trusting that size.
        in.stream = !in.file.seekable() || in.file.emptyRegular();
        if (!in.stream) {
            const std::uint64_t size = in.file.size();
            // A skip past the end leaves nothing: size 100 with skip 150 states 0, not a wrapped
            // value.
            in.stated = size > in.skip ? size - in.skip : 0;
        }
    }

    // A stream's skipped bytes are read and dropped; a stop in the meantime
    // ends the run as a signal breaking off the read would.
    void skip(Side& in) {
        if (!in.stream) return;
        // The buffer is at most one block and at least one byte; with a skip of 0 the loop does
        // not run.
        std::vector<char> drop(
            std::min<std::uint64_t>(block_, std::max<std::uint64_t>(in.skip, 1)));
        for (std::uint64_t done = 0; done < in.skip;) {
            if (p_.stopRequested())
                throw IoError::fromErrno(EINTR, RunOperation::Read, in.file.which(),
                                         in.file.path());
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(drop.size(), in.skip - done));
            const std::size_t got = in.file.readSome(drop.data(), want);
            // A stream shorter than its skip is marked ended instead of failing, and compareAll
            // ends that side in the aligner at once.
            if (got == 0) {
                in.ended = true;
                return;
            }
            done += got;
        }
    }

    void writeReport() {
        const std::vector<FileId> inputs{in1_.file.id(), in2_.file.id()};
        // Report writes are broken off by the same stop request as the reads.
        report_.setInterruptible(p_.stopRequested);
        if (s_.reportFd >= 0)
            report_.attach(s_.reportFd, s_.report, inputs);
        else
            report_.create(s_.report, inputs);
        if (s_.utf8) report_.convertToUtf8();
        const std::string rule =
            ReportLayout::ruleLine(ShiftReportLayout::headerLine(s_.rep, false));
        report_.writeLine(ShiftReportLayout::headerLine(s_.rep, s_.dos));
        report_.writeLine(rule);
        p_.reportBegun();

        try {
            compareAll();
        } catch (const IoError& e) {
            // A signal that broke off a wait for an input ends the run;
            // one that broke off a write leaves the report as far as it got.
            if (e.err() != EINTR || e.file() == RunFile::Report || !p_.stopRequested()) throw;
            summary_.aborted = true;
        }
        report_.writeLine(rule);
        report_.close();
    }

    void compareAll() {
        if (in1_.ended) aligner_.end1();
        // In the mirror in2_ is never read, so its end follows in1_'s.
        if (in2_.ended || (mirror_ && in1_.ended)) aligner_.end2();
        while (!aligner_.done()) {
            if (p_.stopRequested()) {
                summary_.aborted = true;
                return;
            }
            if (mirror_)
                feedMirror();
            else {
                feed(
                    in1_, aligner_.space1(), [this](std::size_t n) { aligner_.filled1(n); },
                    [this] { aligner_.end1(); });
                feed(
                    in2_, aligner_.space2(), [this](std::size_t n) { aligner_.filled2(n); },
                    [this] { aligner_.end2(); });
            }
            // Each pass writes the events the aligner can already decide, before the next blocks
            // are fed.
            for (const ShiftEvent& e : aligner_.run()) write(e);
            showProgress();
        }
    }

    // Reads the next block of an input into the aligner's room for it.
    template <typename Filled, typename Ended>
    void feed(Side& in, std::span<std::uint8_t> space, Filled filled, Ended ended) {
        if (in.ended || space.empty()) return;
        const std::size_t got =
            in.readNext(reinterpret_cast<char*>(space.data()), std::min(space.size(), block_));
        filled(got);
        if (got == 0) ended();
    }

    void feedMirror() {
        if (in1_.ended) return;
        // The same bytes go to both sides, so the smaller room limits the read.
        const std::size_t room = std::min({aligner_.room1(), aligner_.room2(), block_});
        if (room == 0) return;
        if (mirrorBuf_.empty()) mirrorBuf_.resize(block_);
        const std::size_t got = in1_.readNext(mirrorBuf_.data(), room);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(mirrorBuf_.data());
        aligner_.feed1(bytes, got);
        aligner_.feed2(bytes, got);
        if (got == 0) {
            aligner_.end1();
            aligner_.end2();
        }
    }

    void write(ShiftEvent e) {
        switch (e.kind) {
            case ShiftEvent::Kind::Substitution:
                ++summary_.substituted;
                break;
            case ShiftEvent::Kind::Insertion:
                summary_.inserted += e.length;
                break;
            case ShiftEvent::Kind::Deletion:
                summary_.deleted += e.length;
                break;
        }
        ++summary_.lines;
        // Event offsets count from after the skips, while the report shows file offsets: with a
        // skip of 16, offset 0 becomes 16.
        e.offset1 += in1_.skip;
        e.offset2 += in2_.skip;
        // Room for the longest line plus CR LF; every line ends in CR LF whatever s_.dos is.
        char* out = report_.space(ShiftReportLayout::kMaxLine + 2);
        std::size_t n = ShiftReportLayout::writeLine(out, e, s_.rep, s_.dos);
        out[n++] = '\r';
        out[n++] = '\n';
        report_.commit(n);
    }

    void showProgress() {
        summary_.read1 = in1_.next;
        // In the mirror both sides have read the same bytes.
        summary_.read2 = mirror_ ? in1_.next : in2_.next;
        // With any stream the total is unknown, so only file 1's byte count is shown.
        if (in1_.stream || in2_.stream) return p_.bytes(summary_.read1);
        const std::uint64_t total = in1_.stated + in2_.stated;
        // Each side counts at most its stated size, so a file that grew never takes the bar past
        // 100%. Stated 1000 and 3000 with 500 and 1500 read gives 2000 of 4000, which is 50%.
        const std::uint64_t read =
            std::min(summary_.read1, in1_.stated) + std::min(summary_.read2, in2_.stated);
        p_.percent(total == 0 ? 100
                              : static_cast<int>(static_cast<double>(read) * 100.0 /
                                                 static_cast<double>(total)));
    }

    const ShiftSettings& s_;
    const ShiftProgress& p_;
    ShiftAligner aligner_;
    std::size_t block_;
    Side in1_{RunFile::Input1}, in2_{RunFile::Input2};
    bool mirror_ = false;
    std::vector<char> mirrorBuf_;
    ReportFile report_;
    ShiftSummary summary_;
};

}  // namespace

// Each call builds its own ShiftRun, so no state carries over between runs.
ShiftSummary ShiftCompare::run(const ShiftSettings& settings, const ShiftProgress& progress) {
    return ShiftRun(settings, progress).run();
}

}  // namespace kvirlon
