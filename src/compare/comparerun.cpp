#include "comparerun.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "inputfile.h"
#include "ioerror.h"
#include "reportfile.h"
#include "reportlayout.h"
#include "textutil.h"

namespace kvirlon {

namespace {

using Clock = std::chrono::steady_clock;

// Offsets compared between two looks at the clock.
constexpr std::uint64_t kSlice = 16 * 1024;

const char* const kNoFile1 = "Бестолочь! Файл N 1 НЕ задан !";
const char* const kNoFile2 = "Бестолочь! Файл N 2 НЕ задан !";
const char* const kNoResult = "Бестолочь! Текстовый Файл (результат) НЕ задан !";
const char* const kOpenFailedTail = " НЕ найден, возможно скрыт, только для чтения или системный !";
const char* const kZeroLength = "Один из файлов - НУЛЕВОЙ длины !";
const char* const kDone = "Проснись! Готово ...";

std::string openFailed(const char* which, const std::string& path) {
    return std::string(which) + "\"" + path + "\"" + kOpenFailedTail;
}

// First k in [from, to) with a[k] != b[k], or to.
inline std::size_t scanWords(const unsigned char* a, const unsigned char* b, std::size_t from,
                             std::size_t to) {
    while (to - from >= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + from, 8);
        std::memcpy(&y, b + from, 8);
        if (x != y) {
            const std::uint64_t d = x ^ y;
            if constexpr (std::endian::native == std::endian::little)
                return from + static_cast<std::size_t>(std::countr_zero(d)) / 8;
            else
                return from + static_cast<std::size_t>(std::countl_zero(d)) / 8;
        }
        from += 8;
    }
    while (from < to && a[from] == b[from]) ++from;
    return from;
}

// First k in [from, len) with a[k] != b[k], or len. Looks at the next bytes
// word by word (differences tend to cluster), then skips equal stretches
// in large memcmp steps.
inline std::size_t findDiff(const unsigned char* a, const unsigned char* b, std::size_t from,
                            std::size_t len) {
    constexpr std::size_t kNear = 64, kChunk = 4096;
    const std::size_t near = std::min(len, from + kNear);
    from = scanWords(a, b, from, near);
    if (from < near) return from;
    while (len - from >= kChunk && std::memcmp(a + from, b + from, kChunk) == 0) from += kChunk;
    return scanWords(a, b, from, len);
}

class CompareRun {
public:
    CompareRun(CompareHost& host, const CompareSettings& settings)
        : host_(host),
          settings_(settings),
          blockSize_(std::max<std::size_t>(settings.blockSize, 1)) {}

    CompareSummary run() {
        try {
            steps();
        } catch (...) {
            report_.closeQuietly();
            file2_.closeQuietly();
            file1_.closeQuietly();
            host_.animationStopAndHide();
            throw;
        }
        return summary_;
    }

private:
    bool takePath(std::string text, std::string& stored, const char* emptyMessage) {
        TextUtil::CutSpaces(text);
        stored = text;
        if (stored.empty()) host_.errorBox(emptyMessage);
        return !stored.empty();
    }

    void steps() {
        if (host_.options().toPane) host_.paneClear();
        host_.gaugeShow();
        host_.gaugeSetProgress(0);

        RunPaths& paths = host_.paths();
        if (!takePath(host_.file1Text(), paths.File1Path, kNoFile1)) return;
        if (!takePath(host_.file2Text(), paths.File2Path, kNoFile2)) return;
        if (!takePath(host_.resultText(), paths.ResultPath, kNoResult)) return;

        if (!file1_.open(paths.File1Path)) {
            host_.errorBox(openFailed("Файл N 1 : ", paths.File1Path));
            return;
        }
        if (!file2_.open(paths.File2Path)) {
            host_.errorBox(openFailed("Файл N 2 : ", paths.File2Path));
            file1_.close();
            return;
        }

        summary_.size1 = file1_.size();
        summary_.size2 = file2_.size();
        n_ = std::min(summary_.size1, summary_.size2);
        if (n_ == 0) {
            summary_.outcome = CompareSummary::Outcome::ZeroLength;
            host_.errorBox(kZeroLength);
        } else {
            writeReport(paths.ResultPath);
        }

        file2_.close();
        host_.gaugeSetProgress(100);
        host_.animationStopAndHide();
        file1_.close();
        if (!host_.stopRequested()) host_.doneNotice(kDone);
    }

    void writeReport(const std::string& resultPath) {
        const std::vector<FileId> inputs{file1_.id(), file2_.id()};
        if (settings_.reportFd >= 0)
            report_.attach(settings_.reportFd, inputs);
        else
            report_.create(resultPath, inputs);
        if (settings_.reportUtf8) report_.convertToUtf8();

        RunOptions opt = host_.options();
        const std::string header = ReportLayout::headerLine(opt.rep);
        if (opt.toPane) host_.paneAddLine(header);
        std::string fileHeader = header;
        if (opt.rep.ascii && opt.dosCyr) TextUtil::WinToDosStr(fileHeader);
        report_.writeLine(fileHeader);

        const std::string rule = ReportLayout::ruleLine(header);
        if (host_.options().toPane) host_.paneAddLine(rule);
        report_.writeLine(rule);

        host_.animationStart();
        compareAll();

        if (host_.options().toPane) host_.paneAddLine(rule);
        report_.writeLine(rule);
        report_.close();
        summary_.outcome = summary_.aborted ? CompareSummary::Outcome::Aborted
                                            : CompareSummary::Outcome::Completed;
    }

    static std::uint64_t nextCheckpoint(std::uint64_t i) { return i + (5 - i % 6); }

    // The offset loop. Offsets are handled in ranges [i, end); after a range
    // that ends on a checkpoint the run may let events through, and after
    // every such pump (and after offset 0) it honours Paused and StopRequested.
    void compareAll() {
        buf1_ = std::make_unique<char[]>(blockSize_);
        buf2_ = std::make_unique<char[]>(blockSize_);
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
            compareRange(i, end);
            i = end;
            summary_.compared = i;

            if (pump) {
                host_.processMessages();
                host_.gaugeSetProgress(static_cast<int>(static_cast<double>(end - 1) /
                                                        static_cast<double>(n_) * 100.0));
                opt_ = host_.options();
                lastPump = Clock::now();
                pumpDue = settings_.pumpEveryCheckpoint;
            } else if (!pumpDue && Clock::now() - lastPump >= settings_.pumpInterval) {
                pumpDue = true;
            }
            if (pump || end == 1) {
                while (host_.paused()) {
                    host_.waitForMessages();
                    opt_ = host_.options();
                }
                if (host_.stopRequested()) {
                    summary_.aborted = true;
                    return;
                }
            }
        }
    }

    // Compares offsets [i, end), reading blocks as needed.
    void compareRange(std::uint64_t i, std::uint64_t end) {
        while (i < end) {
            if (i >= blockEnd_) loadBlock(i);
            const std::uint64_t stop = std::min(end, blockEnd_);
            if (blockIsHole_) {  // zeros in both files: nothing differs
                i = stop;
                continue;
            }
            const auto* a = reinterpret_cast<const unsigned char*>(buf1_.get()) + (i - blockStart_);
            const auto* b = reinterpret_cast<const unsigned char*>(buf2_.get()) + (i - blockStart_);
            const auto len = static_cast<std::size_t>(stop - i);
            for (std::size_t k = findDiff(a, b, 0, len); k < len; k = findDiff(a, b, k + 1, len))
                writeDiff(i + k, a[k], b[k]);
            i = stop;
        }
    }

    // Reads the next block of both inputs at offset i. Where both files have
    // a hole at i, the block is that common hole and nothing is read. An
    // input that has become shorter than the common length ends the block
    // early; when nothing at all can be read at i, that offset lies beyond
    // an end.
    void loadBlock(std::uint64_t i) {
        const std::uint64_t hole = std::min({file1_.dataFrom(i), file2_.dataFrom(i), n_});
        blockIsHole_ = hole > i;
        if (blockIsHole_) {
            blockStart_ = i;
            blockEnd_ = hole;
            return;
        }
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(blockSize_, n_ - i));
        const std::size_t got1 = file1_.readAt(i, buf1_.get(), want);
        if (got1 == 0) throw IoError(IoError::kReadBeyondEnd);
        const std::size_t got2 = file2_.readAt(i, buf2_.get(), got1);
        if (got2 == 0) throw IoError(IoError::kReadBeyondEnd);
        blockStart_ = i;
        blockEnd_ = i + std::min(got1, got2);
    }

    void writeDiff(std::uint64_t offset, unsigned char b1, unsigned char b2) {
        ++summary_.differences;
        if (opt_.toPane) host_.paneAddDiff(offset, b1, b2, opt_.rep);
        char* p = report_.space(ReportLayout::kMaxDiffLine + 2);
        const std::size_t len = opt_.rep.ascii && opt_.dosCyr
                                    ? ReportLayout::writeDiffLine866(p, offset, b1, b2, opt_.rep)
                                    : ReportLayout::writeDiffLine(p, offset, b1, b2, opt_.rep);
        p[len] = '\r';
        p[len + 1] = '\n';
        report_.commit(len + 2);
    }

    CompareHost& host_;
    const CompareSettings settings_;
    const std::size_t blockSize_;
    InputFile file1_, file2_;
    ReportFile report_;
    CompareSummary summary_;
    std::uint64_t n_ = 0;
    RunOptions opt_;
    std::unique_ptr<char[]> buf1_, buf2_;
    std::uint64_t blockStart_ = 0, blockEnd_ = 0;
    bool blockIsHole_ = false;  // [blockStart_, blockEnd_) is a hole in both inputs
};

}  // namespace

CompareSummary CompareFiles(CompareHost& host, const CompareSettings& settings) {
    return CompareRun(host, settings).run();
}

}  // namespace kvirlon
