/*
 * Counts the differing bytes between the two files of a DifferenceFinder into overview buckets.
 * The counting runs in bounded steps that run() drives on a worker thread while other threads read
 * the results. open() must come first: it sizes the buckets on the longer file's length and resets
 * the progress. step() reads both files block by block up to their common length and splits each
 * block at bucket boundaries; at the end it counts a size difference, or a file cut shorter, as
 * one more difference. buckets_ and progress_ are guarded by mutex_, and countBefore() reads
 * through a reader its caller passes rather than through finder_.
 */
#include "differencecount.h"

#include <algorithm>

#include "bytescan.h"
#include "ioerror.h"

namespace kvirlon {

int DifferenceCount::Progress::percent() const {
    if (done) return 100;
    if (length == 0) return 0;
    // long double keeps scanned * 100 from overflowing.
    return static_cast<int>(static_cast<long double>(scanned) * 100 / length);
}

// A block of 0 bytes would leave step() unable to advance.
DifferenceCount::DifferenceCount(std::size_t buckets, std::size_t blockSize)
    : bucketsWanted_(std::max<std::size_t>(buckets, 1)),
      block_(std::max<std::size_t>(blockSize, 1)),
      buf1_(block_),
      buf2_(block_) {}

void DifferenceCount::open(const std::string& path1, const std::string& path2) {
    // Only buckets_ and progress_, which other threads read, are set under the lock.
    finder_.open(path1, path2);
    at_ = 0;
    const std::lock_guard lock(mutex_);
    buckets_ = OverviewBuckets(finder_.longerLength(), bucketsWanted_);
    progress_ = Progress{};
    progress_.length = finder_.longerLength();
}

bool DifferenceCount::step(std::uint64_t bytes) {
    if (progress().done) return true;
    const std::uint64_t common = finder_.commonLength();
    // The smaller of at_ + bytes and the common length, compared as common - at_ > bytes so the
    // sum cannot overflow.
    const std::uint64_t stop = common - at_ > bytes ? at_ + bytes : common;
    std::optional<std::uint64_t> tail;  // a file that ends here (cut shorter since opened)
    while (at_ < stop && !tail) {
        // Reading starts at the offset dataFrom gives for [at_, stop), not at at_, and takes at
        // most block_ bytes.
        const std::uint64_t data = finder_.dataFrom(at_, stop);
        const std::uint64_t end = std::min(stop, data + block_);
        found_.clear();  // (offset, differences) for each bucket the block reaches
        if (data < end) {
            const auto want = static_cast<std::size_t>(end - data);
            const std::size_t got1 =
                finder_.read(RunFile::Input1, data, reinterpret_cast<char*>(buf1_.data()), want);
            const std::size_t got2 =
                finder_.read(RunFile::Input2, data, reinterpret_cast<char*>(buf2_.data()), want);
            const std::size_t got = std::min(got1, got2);
            const std::uint64_t width = buckets_.width();  // fixed once opened
            for (std::uint64_t from = data; from < data + got;) {
                // Each piece ends at the next bucket boundary. With width 100, 120 bytes read at
                // 250 split into [250, 300) and [300, 370).
                const std::uint64_t to = std::min(data + got, (from / width + 1) * width);
                found_.emplace_back(
                    from, ByteScan::countDifferences(buf1_.data(), buf2_.data(),
                                                     static_cast<std::size_t>(from - data),
                                                     static_cast<std::size_t>(to - data)));
                from = to;
            }
            if (got < want) tail = data + got;
        }
        // After a short read the cursor stops at the tail. Otherwise it moves to the block's end,
        // or to data when nothing was read because dataFrom returned stop or beyond.
        const std::uint64_t next = tail ? *tail : std::max(end, data);
        // Counts are gathered without the lock and added under it, so readers see buckets and
        // progress change together and wait only briefly.
        const std::lock_guard lock(mutex_);
        for (const auto& [offset, n] : found_) buckets_.add(offset, n, OverviewBuckets::kChanged);
        at_ = next;
        progress_.scanned = next;
        progress_.found = buckets_.total();
    }
    // The step ran out of bytes before the common length, and no file ended early.
    if (!tail && at_ < common) return false;
    const std::lock_guard lock(mutex_);
    // The unequal tail counts once, where the shorter file ends: at the cut point after a short
    // read, else at the common length when the sizes differ.
    if (tail || finder_.size(RunFile::Input1) != finder_.size(RunFile::Input2))
        buckets_.add(tail ? *tail : common, 1, OverviewBuckets::kChanged);
    progress_.found = buckets_.total();
    progress_.scanned = progress_.length;
    progress_.done = true;
    return true;
}

void DifferenceCount::run(const std::string& path1, const std::string& path2,
                          const std::atomic<bool>& stop) {
    try {
        open(path1, path2);
        // The stop flag is checked between steps of 16 blocks. An IoError from open or any step
        // marks the progress failed.
        while (!stop.load(std::memory_order_relaxed) && !step(block_ * 16)) {}
    } catch (const IoError&) {
        const std::lock_guard lock(mutex_);
        progress_.failed = true;
    }
}

DifferenceCount::Progress DifferenceCount::progress() const {
    const std::lock_guard lock(mutex_);
    return progress_;
}

std::vector<std::uint8_t> DifferenceCount::marks(std::size_t parts) const {
    const std::lock_guard lock(mutex_);
    return buckets_.marks(parts);
}

std::uint64_t DifferenceCount::partStart(std::size_t part, std::size_t parts) const {
    const std::lock_guard lock(mutex_);
    return buckets_.partStart(part, parts);
}

std::optional<std::uint64_t> DifferenceCount::countBefore(std::uint64_t offset,
                                                          DifferenceFinder& reader) const {
    std::uint64_t before = 0, from = 0;
    {
        const std::lock_guard lock(mutex_);
        // Until the scan has passed offset, the bucket counts before it are incomplete.
        if (!progress_.done && progress_.scanned < offset) return std::nullopt;
        // With width 100 and offset 350, the buckets before 300 give their sums and bytes 300 to
        // 349 are recounted.
        const std::size_t bucket = buckets_.bucketOf(offset);
        before = buckets_.countBefore(bucket);
        from = buckets_.bucketStart(bucket);
    }
    // The bytes of offset's own bucket before it, up to the common length;
    // the tail's one difference stands at the common length.
    const std::uint64_t common = reader.commonLength();
    const std::uint64_t to = std::min(offset, common);
    std::vector<unsigned char> one(std::min<std::uint64_t>(block_, to > from ? to - from : 0));
    std::vector<unsigned char> two(one.size());
    for (std::uint64_t at = from; at < to;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(one.size(), to - at));
        const std::size_t got1 =
            reader.read(RunFile::Input1, at, reinterpret_cast<char*>(one.data()), want);
        const std::size_t got2 =
            reader.read(RunFile::Input2, at, reinterpret_cast<char*>(two.data()), want);
        const std::size_t got = std::min(got1, got2);
        before += ByteScan::countDifferences(one.data(), two.data(), 0, got);
        // A short read means a file ends early, and counting stops there.
        if (got < want) break;
        at += want;
    }
    // The tail's difference lies in this bucket before offset only when the bucket starts at or
    // before the common length and offset lies past it. When the common length lies in an earlier
    // bucket, countBefore(bucket) already holds that difference.
    if (offset > common && from <= common &&
        reader.size(RunFile::Input1) != reader.size(RunFile::Input2))
        ++before;
    return before;
}

}  // namespace kvirlon
