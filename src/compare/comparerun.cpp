#include "comparerun.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "bytescan.h"
#include "inputfile.h"
#include "ioerror.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "shiftaligner.h"
#include "shiftreportlayout.h"
#include "textutil.h"

namespace kvirlon {

namespace {

using Clock = std::chrono::steady_clock;

// Offsets compared between two looks at the clock.
constexpr std::uint64_t kSlice = std::uint64_t{16} * 1024;
// Differences handed to the host at a time.
constexpr std::size_t kBatch = 1024;

// One input in the run: the file, what is known of its length, and the
// bytes read from it that are not yet compared.
struct Input {
    explicit Input(RunFile which) : file(which) {}

    InputFile file;
    std::uint64_t skip = 0;   // bytes before the region
    bool stream = false;      // read in sequence, from start to end
    bool open = false;        // its end is known only once read (a stream, a file read to its end)
    bool ended = false;       // that end has been read
    std::uint64_t avail = 0;  // bytes from the region's start to the end, once known
    std::uint64_t consumed = 0;  // a stream's bytes read after the skip (with shifts: a file's too)
    std::uint64_t stated = 0;    // a file's size after the skip, as stated at the start
    std::uint64_t size = 0;      // the whole length, once known (a file: as stated, until its end)
    bool sizeKnown = false;
    std::unique_ptr<char[]> buf;
    std::size_t fill = 0;  // bytes in buf, from the block's start on

    bool availKnown() const { return !open || ended; }
    // The end was read at region offset i.
    void endAt(std::uint64_t i) {
        ended = true;
        avail = i;
        size = skip + i;
        sizeKnown = true;
    }
};

class CompareRun {
public:
    CompareRun(CompareHost& host, const CompareSettings& settings)
        : host_(host),
          settings_(settings),
          blockSize_(std::max<std::size_t>(settings.blockSize, 1)) {
        in1_.skip = settings.skip;
        in2_.skip = settings.skip2.value_or(settings.skip);
    }

    CompareSummary run() {
        try {
            steps();
        } catch (...) {
            try {  // the differences found so far still reach the host
                handOverFound();
            } catch (...) {}
            report_.closeQuietly();
            in2_.file.closeQuietly();
            in1_.file.closeQuietly();
            host_.stage(RunStage::Failed);
            throw;
        }
        return summary_;
    }

private:
    // The text of a path field, trimmed unless paths are taken literally.
    std::string takePath(std::string text, RunFile file) {
        if (settings_.trimPaths) TextUtil::CutSpaces(text);
        host_.pathTaken(file, text);
        return text;
    }

    void checkFailed(RunFile file, FailureCause cause, const std::string& path, int err = 0) {
        summary_.failure = RunFailure{file, cause, err, 0, path};
        host_.checkFailed(*summary_.failure);
    }

    bool openInput(Input& in, const std::string& path, int fd) {
        if (fd >= 0) return in.file.adopt(fd, path);
        return in.file.open(path, settings_.inputAccess == InputAccess::ReadOnly);
    }

    void steps() {
        host_.stage(RunStage::Started);
        const RunPaths given = host_.paths();

        RunPaths& paths = summary_.paths;
        paths.file1 = takePath(given.file1, RunFile::Input1);
        if (paths.file1.empty() && settings_.input1Fd < 0)
            return checkFailed(RunFile::Input1, FailureCause::EmptyPath, {});
        paths.file2 = takePath(given.file2, RunFile::Input2);
        if (paths.file2.empty() && settings_.input2Fd < 0)
            return checkFailed(RunFile::Input2, FailureCause::EmptyPath, {});
        paths.report = takePath(given.report, RunFile::Report);
        if (paths.report.empty() && settings_.reportFd < 0)
            return checkFailed(RunFile::Report, FailureCause::EmptyPath, {});

        if (!openInput(in1_, paths.file1, settings_.input1Fd))
            return checkFailed(RunFile::Input1, FailureCause::OpenFailed, paths.file1, errno);
        if (!openInput(in2_, paths.file2, settings_.input2Fd)) {
            checkFailed(RunFile::Input2, FailureCause::OpenFailed, paths.file2, errno);
            in1_.file.close();
            return;
        }

        prepareInputs();
        if (n_ == 0 && settings_.zeroCommonLengthIsError && !settings_.shifts) {
            summary_.outcome = CompareSummary::Outcome::ZeroLength;
            const Input* empty = in1_.availKnown() && in1_.avail == 0   ? &in1_
                                 : in2_.availKnown() && in2_.avail == 0 ? &in2_
                                                                        : nullptr;
            checkFailed(empty ? empty->file.which() : RunFile::None, FailureCause::ZeroLength,
                        empty ? empty->file.path() : std::string());
            findEnd();
        } else {
            writeReport(paths.report);
        }
        summary_.size1 = in1_.size;
        summary_.size1Known = in1_.sizeKnown;
        summary_.size2 = in2_.size;
        summary_.size2Known = in2_.sizeKnown;

        in2_.file.close();
        host_.stage(RunStage::Ended);
        in1_.file.close();
        if (!host_.stopRequested()) host_.stage(RunStage::Done);
    }

    // Sizes of the files, the streams taken past the skip, and the bound of
    // the comparison as far as it is known now.
    void prepareInputs() {
        std::uint64_t stated = settings_.limit.value_or(std::numeric_limits<std::uint64_t>::max());
        for (Input* in : {&in1_, &in2_}) {
            in->stream = (settings_.streams || settings_.shifts) &&
                         (!in->file.seekable() || in->file.emptyRegular());
            in->open = in->stream || settings_.filesToTheirEnd || settings_.shifts;
            if (in->stream) continue;
            in->size = in->file.size();
            in->sizeKnown = true;
            const std::uint64_t after = in->size > in->skip ? in->size - in->skip : 0;
            in->stated = after;
            stated = std::min(stated, after);
            if (!in->open) in->avail = after;
        }
        gaugeLength_ = stated;
        anyStream_ = in1_.stream || in2_.stream;
        // The same stream twice (standard input and /dev/stdin, say) is read
        // once and compared with itself.
        mirror_ = in1_.stream && in2_.stream && in1_.skip == in2_.skip &&
                  in1_.file.id().sameAs(in2_.file.id());
        if (anyStream_) {
            allocateBuffers();
            if (in1_.stream) skipStream(in1_);
            if (in2_.stream && !mirror_) skipStream(in2_);
            syncMirror();
        }
        n_ = bound();
        if (settings_.shifts) makeAligner();
    }

    // The shift-aware comparison's aligner, its tables sized by the bound or,
    // when both inputs are files, by the longer one's bytes after the skip (no
    // shift can be longer). A stop asked for meanwhile ends the run before
    // the report is begun.
    void makeAligner() {
        std::uint64_t bound = *settings_.shifts;
        if (!in1_.stream && !in2_.stream)
            bound = std::min(bound, std::max<std::uint64_t>({in1_.stated, in2_.stated, 1}));
        try {
            aligner_ = std::make_unique<ShiftAligner>(static_cast<std::size_t>(bound));
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("not enough memory for a shift bound of " +
                                     std::to_string(*settings_.shifts) + " bytes");
        }
        if (host_.stopRequested())
            throw IoError::fromErrno(EINTR, RunOperation::Read, in1_.file.which(),
                                     in1_.file.path());
    }

    void allocateBuffers() {
        if (in1_.buf) return;
        in1_.buf = std::make_unique<char[]>(blockSize_);
        if (!mirror_) in2_.buf = std::make_unique<char[]>(blockSize_);
        data2_ = mirror_ ? in1_.buf.get() : in2_.buf.get();
        found_ = std::make_unique<Difference[]>(kBatch);
    }

    // Reads and drops the skipped bytes of a stream. A stop asked for in
    // the meantime ends the skip as a signal that broke off a read would.
    void skipStream(Input& in) {
        std::uint64_t done = 0;
        while (done < in.skip) {
            if (host_.stopRequested())
                throw IoError::fromErrno(EINTR, RunOperation::Read, in.file.which(),
                                         in.file.path());
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(blockSize_, in.skip - done));
            const std::size_t got = in.file.readSome(in.buf.get(), want);
            done += got;
            if (got == 0) {
                in.ended = true;
                in.avail = 0;
                in.size = done;
                in.sizeKnown = true;
                return;
            }
        }
    }

    void syncMirror() {
        if (!mirror_) return;
        in2_.ended = in1_.ended;
        in2_.avail = in1_.avail;
        in2_.consumed = in1_.consumed;
        in2_.size = in1_.size;
        in2_.sizeKnown = in1_.sizeKnown;
        in2_.fill = in1_.fill;
    }

    // The region's end, as far as the lengths are known: the limit and every
    // known length after the skip.
    std::uint64_t bound() const {
        std::uint64_t n = settings_.limit.value_or(std::numeric_limits<std::uint64_t>::max());
        if (in1_.availKnown()) n = std::min(n, in1_.avail);
        if (in2_.availKnown()) n = std::min(n, in2_.avail);
        return n;
    }

    void writeReport(const std::string& reportPath) {
        const std::vector<FileId> inputs{in1_.file.id(), in2_.file.id()};
        if (settings_.interruptibleReport)
            report_.setInterruptible([this] { return host_.stopRequested(); });
        if (settings_.reportFd >= 0)
            report_.attach(settings_.reportFd, reportPath, inputs);
        else
            report_.create(reportPath, inputs);
        if (settings_.reportUtf8) report_.convertToUtf8();

        RunOptions opt = host_.options();
        const std::string header = aligner_ ? ShiftReportLayout::headerLine(opt.rep, false)
                                            : ReportLayout::headerLine(opt.rep);
        if (opt.toPane) host_.reportLine(header);
        std::string fileHeader = header;
        if (opt.rep.ascii && opt.to866) TextUtil::WinToDosStr(fileHeader);
        report_.writeLine(fileHeader);

        const std::string rule = ReportLayout::ruleLine(header);
        if (host_.options().toPane) host_.reportLine(rule);
        report_.writeLine(rule);

        host_.stage(RunStage::Comparing);
        try {
            if (aligner_) {
                alignAll();
            } else {
                compareAll();
                handOverFound();
                if (!aborted_) findEnd();
            }
        } catch (const IoError& e) {
            // A stop asked for by a signal that broke off a wait for an
            // input. (One that broke off a write leaves the report as far
            // as it got: writing its last line would wait again.)
            if (e.failure().err != EINTR || e.failure().file == RunFile::Report ||
                !host_.stopRequested())
                throw;
            aborted_ = true;
            handOverFound();
        }

        if (host_.options().toPane) host_.reportLine(rule);
        report_.writeLine(rule);
        report_.close();
        summary_.outcome =
            aborted_ ? CompareSummary::Outcome::Aborted : CompareSummary::Outcome::Completed;
    }

    // After the whole region: which input ended first, if one ended inside it.
    void findEnd() {
        const std::uint64_t at = summary_.compared;
        if (settings_.limit && at >= *settings_.limit) return;
        const bool end1 = endsAt(in1_, at);
        syncMirror();
        const bool end2 = endsAt(in2_, at);
        if (end1 != end2) summary_.endedFirst = end1 ? RunFile::Input1 : RunFile::Input2;
    }

    // Whether the input holds nothing after region offset at; an input
    // whose end has not been seen yet is asked for one more byte.
    bool endsAt(Input& in, std::uint64_t at) {
        if (in.availKnown()) return in.avail <= at;
        char byte;
        if (!in.stream) {
            if (in.file.readAt(in.skip + at, &byte, 1) == 0) in.endAt(at);
            return in.ended;
        }
        if (in.consumed > at) return false;
        awaitBytes(in, at);
        if (in.file.read(&byte, 1) == 0)
            in.endAt(at);
        else
            in.consumed = at + 1;
        return in.ended;
    }

    static std::uint64_t nextCheckpoint(std::uint64_t i) { return i + (5 - i % 6); }

    // The offset loop. Offsets are handled in ranges [i, end); after a range
    // that ends on a checkpoint the run may let events through, and after
    // every such pump (and after offset 0) it honours Paused and StopRequested.
    // A stream that ends brings n_ down to its end.
    void compareAll() {
        allocateBuffers();
        opt_ = host_.options();
        Clock::time_point lastPump = Clock::now();
        bool pumpDue = settings_.pumpEveryCheckpoint;
        std::uint64_t i = 0;
        while (i < n_) {
            std::uint64_t end;
            bool pump = false;
            if (i == 0) {
                end = 1;
            } else if (pumpDue) {
                const std::uint64_t c = nextCheckpoint(i);
                pump = c < n_;
                end = pump ? c + 1 : n_;
            } else {
                end = std::min(n_, i + kSlice);
            }
            i = compareRange(i, end);
            summary_.compared = i;
            pump = pump && i == end;

            if (pump) {
                handOverFound();
                host_.checkpoint();
                host_.progress(RunProgress{end, gaugeLength_, !anyStream_});
                opt_ = host_.options();
                lastPump = Clock::now();
                pumpDue = settings_.pumpEveryCheckpoint;
            } else if (!pumpDue && Clock::now() - lastPump >= settings_.pumpInterval) {
                pumpDue = true;
            }
            if (pump || (end == 1 && i == 1)) {
                while (host_.held()) {
                    host_.checkpoint();
                    opt_ = host_.options();
                }
                if (host_.stopRequested()) {
                    // Bytes of a stream already received from both inputs
                    // are compared before the run stops.
                    if (anyStream_) summary_.compared = compareRange(i, std::min(blockEnd_, n_));
                    aborted_ = true;
                    return;
                }
            }
        }
    }

    // Compares offsets [i, end), reading blocks as needed; stops early where
    // an input ends, and with a stream after the first block it had to wait
    // for (so that the run looks at the clock and the flags as bytes
    // arrive). Returns the offset reached.
    std::uint64_t compareRange(std::uint64_t i, std::uint64_t end) {
        bool loaded = false;
        while (i < end) {
            if (i >= blockEnd_) {
                if (loaded && anyStream_) break;
                summary_.compared = i;  // as far as got, should a wait for a stream be broken off
                loadBlock(i);
                loaded = true;
                end = std::min(end, n_);
                if (i >= blockEnd_) break;
            }
            const std::uint64_t stop = std::min(end, blockEnd_);
            if (blockIsHole_) {  // zeros in both files: nothing differs
                i = stop;
                continue;
            }
            const auto* a =
                reinterpret_cast<const unsigned char*>(in1_.buf.get()) + (i - blockStart_);
            const auto* b = reinterpret_cast<const unsigned char*>(data2_) + (i - blockStart_);
            const auto len = static_cast<std::size_t>(stop - i);
            for (std::size_t k = ByteScan::firstDifference(a, b, 0, len); k < len;
                 k = ByteScan::firstDifference(a, b, k + 1, len))
                writeDiff(in1_.skip + i + k, a[k], b[k]);
            i = stop;
        }
        return i;
    }

    // Bytes before region offset i have been compared: a stream's bytes
    // read beyond them move to the front of its buffer; a file's are read
    // again at their offsets when needed.
    void dropBefore(Input& in, std::uint64_t i) {
        const std::uint64_t done = i - blockStart_;
        if (!in.stream || done >= in.fill) {
            in.fill = 0;
            return;
        }
        const auto k = static_cast<std::size_t>(done);
        std::memmove(in.buf.get(), in.buf.get() + k, in.fill - k);
        in.fill -= k;
    }

    // Reads the next block of both inputs at region offset i. Where both
    // files have a hole at i, the block is that common hole and nothing is
    // read. A stream is read first, as much as it has ready, and the other
    // input then as far as it reaches; a file read up to its stated size
    // that has become shorter ends the block early, and when nothing at all
    // can be read at i, that offset lies beyond its end.
    void loadBlock(std::uint64_t i) {
        dropBefore(in1_, i);
        if (!mirror_) dropBefore(in2_, i);
        blockStart_ = i;
        if (!anyStream_) {
            const std::uint64_t hole =
                std::min({in1_.file.dataFrom(in1_.skip + i) - in1_.skip,
                          in2_.file.dataFrom(in2_.skip + i) - in2_.skip, n_});
            blockIsHole_ = hole > i;
            if (blockIsHole_) {
                in1_.file.noteRead(in1_.skip + hole);
                in2_.file.noteRead(in2_.skip + hole);
                blockEnd_ = hole;
                return;
            }
        }
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize_, n_ - i));
        if (!in1_.stream) {
            readFile(in1_, i, want);
            if (in2_.stream)
                readStream(in2_, i, in1_.fill);
            else
                readFile(in2_, i, in1_.fill);
        } else if (!in2_.stream) {
            readStream(in1_, i, want);
            readFile(in2_, i, in1_.fill);
        } else {
            readStream(in1_, i, want);
            if (!mirror_) readStream(in2_, i, want);
            syncMirror();
        }
        blockEnd_ = i + std::min(in1_.fill, in2_.fill);
        if (anyStream_ || settings_.filesToTheirEnd) n_ = bound();
    }

    // Reads count bytes of a file at region offset i into its buffer. A file
    // read to its end ends where fewer come; otherwise one that has nothing
    // at i has become shorter than it said, which is a failure.
    void readFile(Input& in, std::uint64_t i, std::size_t count) {
        in.fill = in.file.readAt(in.skip + i, in.buf.get(), count);
        if (in.fill < count && in.open) in.endAt(i + in.fill);
        if (in.fill == 0 && count > 0 && !in.open)
            throw IoError::shortInput(in.file.which(), in.file.path(), in.skip + i);
    }

    // Up to count bytes of a stream in its buffer at region offset i: those
    // still there from the last read, or what one read brings.
    void readStream(Input& in, std::uint64_t i, std::size_t count) {
        if (in.fill > 0 || in.ended || count == 0) return;
        awaitBytes(in, i);
        in.fill = in.file.readSome(in.buf.get(), count);
        if (in.fill == 0)
            in.endAt(i);
        else
            in.consumed = i + in.fill;
    }

    // Before a read of a stream that has had nothing for a while: the host
    // is told the bytes compared so far (region offset i), so that progress
    // shows as a slow stream's bytes arrive, not only at checkpoints. A stop
    // asked for meanwhile ends the wait as a signal that broke off the read
    // would.
    void awaitBytes(Input& in, std::uint64_t i) {
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(settings_.pumpInterval);
        if (in.file.waitReady(static_cast<int>(wait.count()))) return;
        if (host_.stopRequested())
            throw IoError::fromErrno(EINTR, RunOperation::Read, in.file.which(), in.file.path());
        host_.progress(RunProgress{i, gaugeLength_, false});
    }

    // The shift-aware loop: both inputs fed to the aligner a block at a
    // time (the same stream twice: read once, fed to both sides), its
    // events written as they come; after every block a checkpoint and the
    // progress, then the hold and the stop are looked at.
    void alignAll() {
        ShiftAligner& al = *aligner_;
        opt_ = host_.options();
        if (in1_.ended) al.end1();
        if (in2_.ended) al.end2();
        while (!al.done()) {
            while (host_.held()) host_.checkpoint();
            if (host_.stopRequested()) {
                aborted_ = true;
                return;
            }
            if (mirror_) {
                feedMirror();
            } else {
                feed(in1_, al.space1(), &ShiftAligner::filled1, &ShiftAligner::end1);
                feed(in2_, al.space2(), &ShiftAligner::filled2, &ShiftAligner::end2);
            }
            for (const ShiftEvent& e : al.run()) writeEvent(e);
            handOverFound();
            host_.checkpoint();
            tellAlignProgress();
        }
    }

    // Reads the next bytes of an input into the aligner's room for it and
    // tells the aligner (filled, and ended at the input's end).
    void feed(Input& in, std::span<std::uint8_t> space, void (ShiftAligner::*filled)(std::size_t),
              void (ShiftAligner::*ended)()) {
        if (in.ended || space.empty()) return;
        const std::size_t got =
            readNext(in, reinterpret_cast<char*>(space.data()), std::min(space.size(), blockSize_));
        (aligner_.get()->*filled)(got);
        if (got == 0) (aligner_.get()->*ended)();
    }

    void feedMirror() {
        ShiftAligner& al = *aligner_;
        if (in1_.ended) return;
        const std::size_t room = std::min({al.room1(), al.room2(), blockSize_});
        if (room == 0) return;
        const std::size_t got = readNext(in1_, in1_.buf.get(), room);
        syncMirror();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(in1_.buf.get());
        al.feed1(bytes, got);
        al.feed2(bytes, got);
        if (got == 0) {
            al.end1();
            al.end2();
        }
    }

    // Reads up to count bytes of an input after those read so far: fewer,
    // at least one, as a stream has them ready; 0 at its end.
    std::size_t readNext(Input& in, char* to, std::size_t count) {
        if (in.stream) awaitBytes(in, in1_.consumed);
        const std::size_t got = in.stream ? in.file.readSome(to, count)
                                          : in.file.readAt(in.skip + in.consumed, to, count);
        if (got == 0)
            in.endAt(in.consumed);
        else
            in.consumed += got;
        return got;
    }

    // Bytes of file N 1 read, with a stream among the inputs; otherwise the
    // share read of both files' stated sizes.
    void tellAlignProgress() {
        syncMirror();
        summary_.compared = in1_.consumed;
        if (anyStream_) return host_.progress(RunProgress{in1_.consumed, 0, false});
        const std::uint64_t read =
            std::min(in1_.consumed, in1_.stated) + std::min(in2_.consumed, in2_.stated);
        if (read > 0) host_.progress(RunProgress{read, in1_.stated + in2_.stated, true});
    }

    void writeEvent(ShiftEvent e) {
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
        ++summary_.differences;
        e.offset1 += in1_.skip;
        e.offset2 += in2_.skip;
        if (opt_.toPane) events_.push_back(e);
        char* out = report_.space(ShiftReportLayout::kMaxLine + 2);
        std::size_t n =
            ShiftReportLayout::writeLine(out, e, opt_.rep, opt_.rep.ascii && opt_.to866);
        out[n++] = '\r';
        out[n++] = '\n';
        report_.commit(n);
    }

    void writeDiff(std::uint64_t offset, unsigned char b1, unsigned char b2) {
        ++summary_.differences;
        if (opt_.toPane) {
            found_[foundCount_++] = {offset, b1, b2};
            if (foundCount_ == kBatch) handOverFound();
        }
        char* p = report_.space(ReportLayout::kMaxDiffLine + 2);
        const std::size_t len = opt_.rep.ascii && opt_.to866
                                    ? ReportLayout::writeDiffLine866(p, offset, b1, b2, opt_.rep)
                                    : ReportLayout::writeDiffLine(p, offset, b1, b2, opt_.rep);
        p[len] = '\r';
        p[len + 1] = '\n';
        report_.commit(len + 2);
    }

    // Hands the batched differences to the host. The options (and so
    // the representations) change only after the host has let events
    // through, and the batch is handed over before that.
    void handOverFound() {
        const std::size_t count = foundCount_;
        foundCount_ = 0;
        if (count > 0) host_.differences({found_.get(), count}, opt_.rep);
        if (!events_.empty()) {
            const std::vector<ShiftEvent> events = std::move(events_);
            events_.clear();
            host_.shiftEvents(events, opt_.rep);
        }
    }

    CompareHost& host_;
    const CompareSettings settings_;
    const std::size_t blockSize_;
    Input in1_{RunFile::Input1};
    Input in2_{RunFile::Input2};
    bool anyStream_ = false;
    bool mirror_ = false;
    ReportFile report_;
    CompareSummary summary_;
    std::uint64_t n_ = 0;            // the region's length, as far as known
    std::uint64_t gaugeLength_ = 0;  // the region's length as the files stated it at the start
                                     // (a file read to its end may hold more)
    bool aborted_ = false;
    RunOptions opt_;
    std::unique_ptr<Difference[]> found_;  // differences not yet handed to the host
    std::size_t foundCount_ = 0;
    const char* data2_ =
        nullptr;  // file N 2's block: its buffer, or N 1's for the same stream twice
    std::uint64_t blockStart_ = 0, blockEnd_ = 0;
    bool blockIsHole_ = false;               // [blockStart_, blockEnd_) is a hole in both inputs
    std::unique_ptr<ShiftAligner> aligner_;  // with shifts only
    std::vector<ShiftEvent> events_;         // events not yet handed to the host
};

}  // namespace

CompareSummary CompareFiles(CompareHost& host, const CompareSettings& settings) {
    return CompareRun(host, settings).run();
}

}  // namespace kvirlon
