/*
 * Implements the packed line store. addDiffs() and addText() append rows through startBlock(),
 * which opens a new Block when the current one reaches kBlockRows or the representation bits
 * change, and a new segment when the room left could not hold a full block. Reading goes through
 * row(), which calls blockOf() and then decode() to unpack one whole block into cache_. rowStart()
 * and rowAt() then add up row lengths inside that block, counting one break after each line.
 * chars_ and the per-offset-width length cache (diffLength_ over [widthFrom_, widthTo_]) keep
 * appending cheap.
 */
#include "panelines.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Largest number of decimal digits for which offsets [from, to] all have
// that many digits, for the digit count of `offset`.
void sameDigits(std::uint64_t offset, std::uint64_t& from, std::uint64_t& to) {
    // Widens the range one digit at a time; for offset 1234 it goes 0..9, 10..99, 100..999 and
    // stops at 1000..9999.
    from = 0;
    to = 9;
    while (offset > to) {
        from = to + 1;
        // One more digit would overflow, so the top range reaches to UINT64_MAX.
        if (to > UINT64_MAX / 10) {
            to = UINT64_MAX;
            return;
        }
        to = to * 10 + 9;
    }
}

// A store this large is worth handing back to the system page by page.
constexpr std::size_t kTrimBytes = std::size_t{1} << 20;

}  // namespace

void PaneLines::clear() {
    // Measured before anything is freed, because bytesUsed() reads the capacities that the swaps
    // below discard.
    const bool large = bytesUsed() >= kTrimBytes;
    // Swap with empties so that the memory is really given back.
    decltype(segments_)().swap(segments_);
    segmentBytes_ = 0;
    segmentEnd_ = nullptr;
    decltype(blocks_)().swap(blocks_);
    decltype(texts_)().swap(texts_);
    textBytes_ = 0;
    longestText_ = 0;
    write_ = nullptr;
    control_ = nullptr;
    // A full block and impossible bits force the next append to call startBlock().
    blockRows_ = kBlockRows;
    blockBits_ = ~0u;
    expected_ = 0;
    size_ = 0;
    chars_ = 0;
    diffLength_ = 0;
    widthFrom_ = 1;
    widthTo_ = 0;
    longestDiff_ = 0;
    // SIZE_MAX never indexes a block, so row() and blockOf() skip the cache until decode() runs
    // again.
    cachedBlock_ = SIZE_MAX;
    cachedRows_ = 0;
    cache_.reset();
#if defined(__GLIBC__)
    // Freed segments inside the heap stay in the process until trimmed.
    if (large) malloc_trim(0);
#else
    (void)large;
#endif
}

void PaneLines::FreeSegment::operator()(std::uint8_t* segment) const {
    std::free(segment);
}

void PaneLines::startBlock(unsigned bits) {
    if (blocks_.size() == blocks_.capacity())  // so that nothing below throws
        blocks_.reserve(std::max<std::size_t>(64, 2 * blocks_.size()));
    // A block never crosses a segment: if the room left is less than the worst-case block size, a
    // fresh segment is taken and the old one's tail stays unused.
    if (static_cast<std::size_t>(segmentEnd_ - write_) < kMaxBlockBytes) {
        if (segments_.size() == segments_.capacity())
            segments_.reserve(std::max<std::size_t>(16, 2 * segments_.size()));
        const bool small = segments_.size() < kSmallSegments;
        const std::size_t bytes = small ? kSmallSegmentBytes : kSegmentBytes;
        // Large segments are aligned to their own size; small ones come from plain malloc.
        void* memory = small ? std::malloc(bytes) : std::aligned_alloc(bytes, bytes);
        if (!memory) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
        if (!small) madvise(memory, bytes, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
        if (!small) madvise(memory, bytes, MADV_POPULATE_WRITE);
#endif
        segments_.emplace_back(static_cast<std::uint8_t*>(memory));
        segmentBytes_ += bytes;
        write_ = segments_.back().get();
        segmentEnd_ = write_ + bytes;
    }
    // Packs the segment index above kSegmentShift and the byte offset below it; decode() splits
    // them with a shift and a mask of kSegmentBytes - 1.
    const std::uint64_t pos = std::uint64_t{segments_.size() - 1} << kSegmentShift |
                              static_cast<std::uint64_t>(write_ - segments_.back().get());
    blocks_.push_back(
        {size_, pos, expected_, chars_, static_cast<std::uint32_t>(texts_.size()), bits});
    // Line lengths depend on the representation set, so a width range measured under other bits
    // must not be reused.
    if (bits != blockBits_) {
        widthFrom_ = 1;  // an empty range: the next difference measures its width
        widthTo_ = 0;
    }
    blockBits_ = bits;
    blockRows_ = 0;
}

void PaneLines::newWidth(std::uint64_t offset) {
    sameDigits(offset, widthFrom_, widthTo_);
    diffLength_ = kvirlon::ReportLayout::diffLineLength(offset, repFromBits(blockBits_));
    longestDiff_ = std::max(longestDiff_, diffLength_);
}

void PaneLines::addDiffs(std::span<const kvirlon::Difference> diffs,
                         const kvirlon::Representations& rep) {
    const unsigned bits = repBits(rep);
    const kvirlon::Difference* d = diffs.data();
    const kvirlon::Difference* const end = d + diffs.size();
    while (d != end) {
        // A row of other bits than the open block's, or a full block, opens a new block.
        if (blockRows_ == kBlockRows || bits != blockBits_) startBlock(bits);
        // The rows that fit in this block, with the state in locals: the
        // stores through the byte pointer could alias any member.
        const kvirlon::Difference* const stop =
            d + std::min<std::size_t>(kBlockRows - blockRows_, static_cast<std::size_t>(end - d));
        std::uint8_t* w = write_;
        std::uint8_t* control = control_;
        std::size_t rows = blockRows_;
        std::uint64_t expected = expected_;
        std::uint64_t chars = chars_;
        std::uint64_t widthFrom = widthFrom_;
        std::uint64_t widthTo = widthTo_;
        std::size_t length = diffLength_;
        for (; d != stop; ++d) {
            // Every eighth row of a block reserves a new control byte ahead of its rows.
            if ((rows & 7) == 0) {
                control = w++;
                *control = 0;
            }
            // Wraps modulo 2^64, so an offset below the expected one still encodes. A zero delta
            // uses the clear bit, which leaves varint 0 free to mark text lines.
            const std::uint64_t delta = d->offset - expected;
            if (delta != 0) {
                *control |= static_cast<std::uint8_t>(1u << (rows & 7));
                w = writeVarint(w, delta);
            }
            w[0] = d->b1;
            w[1] = d->b2;
            w += 2;
            expected = d->offset + 1;
            // The length is recomputed only when the offset leaves the range with the same digit
            // count, e.g. moving from 9999 to 10000.
            if (d->offset < widthFrom || d->offset > widthTo) {
                newWidth(d->offset);
                widthFrom = widthFrom_;
                widthTo = widthTo_;
                length = diffLength_;
            }
            // One more for the line break that follows every line in chars_.
            chars += length + 1;
            ++rows;
        }
        write_ = w;
        control_ = control;
        // Adds only the rows written in this pass; blockRows_ still holds the count from before
        // it.
        size_ += rows - blockRows_;
        blockRows_ = rows;
        expected_ = expected;
        chars_ = chars;
    }
}

void PaneLines::addText(std::string_view line1251) {
    // A text line keeps the open block's bits, so it starts a new block only when the block is
    // full.
    if (blockRows_ == kBlockRows) startBlock(blockBits_);
    if ((blockRows_ & 7) == 0) startGroup();
    *control_ |= static_cast<std::uint8_t>(1u << (blockRows_ & 7));
    write_ = writeVarint(write_, 0);
    texts_.emplace_back(line1251);
    // Counts a heap buffer, plus its terminator, only when the capacity is at least the size of a
    // string object.
    if (texts_.back().capacity() >= sizeof(std::string)) textBytes_ += texts_.back().capacity() + 1;
    longestText_ = std::max(longestText_, line1251.size());
    chars_ += line1251.size() + 1;
    ++blockRows_;
    ++size_;
}

kvirlon::Representations PaneLines::repFromBits(unsigned bits) {
    // Inverse of repBits(): bit 0 ascii, bit 1 hex, bit 2 dec, bit 3 bin.
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

std::size_t PaneLines::blockOf(std::size_t row) const {
    // Tries the block last decoded first, so nearby reads avoid the binary search.
    if (cachedBlock_ < blocks_.size()) {
        const std::size_t first = blocks_[cachedBlock_].firstRow;
        const std::size_t end =
            cachedBlock_ + 1 < blocks_.size() ? blocks_[cachedBlock_ + 1].firstRow : size_;
        if (row >= first && row < end) return cachedBlock_;
    }
    // Finds the first block starting after `row`; the one before it holds the row. This needs
    // `row` < size_, so that blocks_ is not empty.
    const auto next =
        std::upper_bound(blocks_.begin(), blocks_.end(), row,
                         [](std::size_t r, const Block& b) { return r < b.firstRow; });
    return static_cast<std::size_t>(next - blocks_.begin()) - 1;
}

void PaneLines::decode(std::size_t index) const {
    const Block& block = blocks_[index];
    // A block's row count is the gap to the next block's first row, or to size_ for the last
    // block.
    const std::size_t rows =
        (index + 1 < blocks_.size() ? blocks_[index + 1].firstRow : size_) - block.firstRow;
    // Allocated on first use; it holds one block's worth of rows.
    if (!cache_) cache_.reset(new Row[kBlockRows]);
    const std::uint8_t* in =
        segments_[block.pos >> kSegmentShift].get() + (block.pos & (kSegmentBytes - 1));
    std::uint64_t expected = block.expected;
    std::uint64_t text = block.firstText;
    unsigned control = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        if ((i & 7) == 0) control = *in++;
        Row& r = cache_[i];
        if (control & (1u << (i & 7))) {
            // Little-endian 7-bit groups: bytes 0x85 0x01 decode to 5 | 1 << 7 = 133.
            std::uint64_t v = 0;
            unsigned shift = 0;
            std::uint8_t byte;
            do {
                byte = *in++;
                v |= std::uint64_t{byte & 0x7Fu} << shift;
                shift += 7;
            } while (byte & 0x80);
            // Text lines of a block take consecutive entries of texts_, starting at firstText.
            if (v == 0) {
                r.offset = text++;
                r.b1 = r.b2 = 0;
                r.text = true;
                continue;
            }
            // Adds with the same modulo-2^64 wrap that addDiffs() used to store the delta.
            expected += v;
        }
        r.offset = expected++;
        r.b1 = in[0];
        r.b2 = in[1];
        r.text = false;
        in += 2;
    }
    cachedBlock_ = index;
    cachedRows_ = rows;
}

const PaneLines::Row& PaneLines::row(std::size_t index) const {
    if (cachedBlock_ < blocks_.size()) {
        // Unsigned subtraction wraps for an index below the block, so one comparison with
        // cachedRows_ rejects both sides.
        const std::size_t at = index - blocks_[cachedBlock_].firstRow;  // wraps when below
        if (at < cachedRows_) return cache_[at];
    }
    const std::size_t block = blockOf(index);
    decode(block);
    return cache_[index - blocks_[block].firstRow];
}

std::size_t PaneLines::rowLength(const Row& r, unsigned bits) const {
    if (r.text) return texts_[r.offset].size();
    return kvirlon::ReportLayout::diffLineLength(r.offset, repFromBits(bits));
}

std::string_view PaneLines::line(std::size_t index, Scratch& scratch) const {
    const Row& r = row(index);
    if (r.text) return texts_[r.offset];
    // row() has just left cachedBlock_ on this row's block, so its bits are the right ones.
    const std::size_t n = kvirlon::ReportLayout::writeDiffLine(
        scratch, r.offset, r.b1, r.b2, repFromBits(blocks_[cachedBlock_].bits));
    return {scratch, n};
}

std::optional<std::uint64_t> PaneLines::diffOffset(std::size_t index) const {
    const Row& r = row(index);
    if (r.text) return std::nullopt;
    return r.offset;
}

std::size_t PaneLines::lineLength(std::size_t index) const {
    const Row& r = row(index);
    return rowLength(r, blocks_[cachedBlock_].bits);
}

std::uint64_t PaneLines::rowStart(std::size_t index) const {
    // For size(), this is chars_, which counts a break after the last line too.
    if (index >= size_) return chars_;
    const std::size_t block = blockOf(index);
    if (cachedBlock_ != block || cachedRows_ <= index - blocks_[block].firstRow) decode(block);
    const Block& b = blocks_[block];
    std::uint64_t at = b.charStart;
    // Walks up to kBlockRows - 1 rows: with charStart 100 and lengths 10 and 20, row 2 starts at
    // 100 + 11 + 21 = 132.
    for (std::size_t i = 0; i < index - b.firstRow; ++i) at += rowLength(cache_[i], b.bits) + 1;
    return at;
}

std::size_t PaneLines::rowAt(std::uint64_t at) const {
    // Binary search on charStart finds the last block starting at or before `at`.
    const auto next =
        std::upper_bound(blocks_.begin(), blocks_.end(), at,
                         [](std::uint64_t c, const Block& b) { return c < b.charStart; });
    const std::size_t block = static_cast<std::size_t>(next - blocks_.begin()) - 1;
    const std::size_t end = block + 1 < blocks_.size() ? blocks_[block + 1].firstRow : size_;
    const Block& b = blocks_[block];
    // The walk below can reach every row of the block, so a partly decoded cache does not count.
    if (cachedBlock_ != block || cachedRows_ < end - b.firstRow) decode(block);
    std::uint64_t start = b.charStart;
    std::size_t i = 0;
    // The last row of the block is never tested; any `at` left over belongs to it. With charStart
    // 100 and first length 10, offset 110 (the break) gives row 0 and offset 111 gives row 1.
    for (; b.firstRow + i + 1 < end; ++i) {
        const std::uint64_t nextStart = start + rowLength(cache_[i], b.bits) + 1;
        if (at < nextStart) break;
        start = nextStart;
    }
    return b.firstRow + i;
}

std::size_t PaneLines::longestLength() const {
    return std::max(longestText_, longestDiff_);
}

std::size_t PaneLines::bytesUsed() const {
    // Counts capacities, not sizes, of every container, plus the cache once it is allocated.
    return segmentBytes_ + segments_.capacity() * sizeof(segments_[0]) +
           blocks_.capacity() * sizeof(Block) + texts_.capacity() * sizeof(std::string) +
           textBytes_ + (cache_ ? kBlockRows * sizeof(Row) : 0);
}
