#include "panelines.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void PaneLines::clear() {
    // Swap with empties so that the memory is really given back.
    decltype(chunks_)().swap(chunks_);
    decltype(bases_)().swap(bases_);
    decltype(wide_)().swap(wide_);
    decltype(texts_)().swap(texts_);
    tail_ = nullptr;
    tailBase_ = 0;
    tailFill_ = kChunkRows;
    size_ = 0;
    textBytes_ = 0;
    longestText_ = 0;
    std::fill(std::begin(maxOffset_), std::end(maxOffset_), 0);
    seenReps_ = 0;
}

void PaneLines::FreeChunk::operator()(Entry* chunk) const {
    std::free(chunk);
}

// Chunks are aligned to their size and, on Linux, offered to the kernel for
// huge pages: filling tens of millions of rows then costs a few page faults
// per chunk instead of one per 4 KiB.
void PaneLines::addChunk(std::uint64_t base) {
    static_assert(sizeof(Entry) == 8, "a difference line must stay 8 bytes");
    constexpr std::size_t bytes = kChunkRows * sizeof(Entry);
    if (chunks_.size() == chunks_.capacity()) {  // so that nothing below throws
        chunks_.reserve(std::max<std::size_t>(16, 2 * chunks_.size()));
        bases_.reserve(chunks_.capacity());
    }
    void* memory = std::aligned_alloc(bytes, bytes);
    if (!memory) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    chunks_.emplace_back(static_cast<Entry*>(memory));
    bases_.push_back(base);
    tail_ = chunks_.back().get();
    tailBase_ = base;
    tailFill_ = 0;
}

std::uint32_t PaneLines::addWide(std::uint64_t offset) {
    wide_.push_back(offset);
    return static_cast<std::uint32_t>(wide_.size() - 1);
}

void PaneLines::addText(std::string_view line1251) {
    // A chunk begun by a text line takes the highest offset so far as its
    // base: the difference lines that follow in a report lie just above it.
    if (tailFill_ == kChunkRows)
        addChunk(*std::max_element(std::begin(maxOffset_), std::end(maxOffset_)));
    Entry& e = tail_[tailFill_++];
    e.value = static_cast<std::uint32_t>(texts_.size());
    e.b1 = 0;
    e.b2 = 0;
    e.kind = kText;
    texts_.emplace_back(line1251);
    if (texts_.back().capacity() >= sizeof(std::string)) textBytes_ += texts_.back().capacity() + 1;
    longestText_ = std::max(longestText_, line1251.size());
    ++size_;
}

kvirlon::Representations PaneLines::repFromBits(unsigned bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

std::uint64_t PaneLines::offsetOf(std::size_t row, const Entry& e) const {
    if (e.kind & kWide) return wide_[e.value];
    return bases_[row >> kChunkShift] + e.value;
}

std::string_view PaneLines::line(std::size_t row, Scratch& scratch) const {
    const Entry& e = entry(row);
    if (e.kind == kText) return texts_[e.value];
    const std::size_t n = kvirlon::ReportLayout::writeDiffLine(scratch, offsetOf(row, e), e.b1,
                                                               e.b2, repFromBits(e.kind & 0x0F));
    return {scratch, n};
}

std::size_t PaneLines::lineLength(std::size_t row) const {
    const Entry& e = entry(row);
    if (e.kind == kText) return texts_[e.value].size();
    return kvirlon::ReportLayout::diffLineLength(offsetOf(row, e), repFromBits(e.kind & 0x0F));
}

std::size_t PaneLines::longestLength() const {
    std::size_t longest = longestText_;
    for (unsigned bits = 0; bits < 16; ++bits) {
        if (seenReps_ & (1u << bits))
            longest = std::max(longest, kvirlon::ReportLayout::diffLineLength(maxOffset_[bits],
                                                                              repFromBits(bits)));
    }
    return longest;
}

std::size_t PaneLines::bytesUsed() const {
    return chunks_.size() * kChunkRows * sizeof(Entry) + chunks_.capacity() * sizeof(chunks_[0]) +
           bases_.capacity() * sizeof(std::uint64_t) + wide_.capacity() * sizeof(std::uint64_t) +
           texts_.capacity() * sizeof(std::string) + textBytes_;
}
