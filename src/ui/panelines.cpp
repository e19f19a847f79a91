#include "panelines.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void PaneLines::clear() {
    // Swap with empties so that the memory is really given back.
    decltype(m_chunks)().swap(m_chunks);
    decltype(m_bases)().swap(m_bases);
    decltype(m_wide)().swap(m_wide);
    decltype(m_texts)().swap(m_texts);
    m_tail = nullptr;
    m_tailBase = 0;
    m_tailFill = kChunkRows;
    m_size = 0;
    m_textBytes = 0;
    m_longestText = 0;
    std::fill(std::begin(m_maxOffset), std::end(m_maxOffset), 0);
    m_seenReps = 0;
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
    if (m_chunks.size() == m_chunks.capacity()) {  // so that nothing below throws
        m_chunks.reserve(std::max<std::size_t>(16, 2 * m_chunks.size()));
        m_bases.reserve(m_chunks.capacity());
    }
    void* memory = std::aligned_alloc(bytes, bytes);
    if (!memory) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    m_chunks.emplace_back(static_cast<Entry*>(memory));
    m_bases.push_back(base);
    m_tail = m_chunks.back().get();
    m_tailBase = base;
    m_tailFill = 0;
}

std::uint32_t PaneLines::addWide(std::uint64_t offset) {
    m_wide.push_back(offset);
    return static_cast<std::uint32_t>(m_wide.size() - 1);
}

void PaneLines::addText(std::string_view line1251) {
    // A chunk begun by a text line takes the highest offset so far as its
    // base: the difference lines that follow in a report lie just above it.
    if (m_tailFill == kChunkRows)
        addChunk(*std::max_element(std::begin(m_maxOffset), std::end(m_maxOffset)));
    Entry& e = m_tail[m_tailFill++];
    e.value = static_cast<std::uint32_t>(m_texts.size());
    e.b1 = 0;
    e.b2 = 0;
    e.kind = kText;
    m_texts.emplace_back(line1251);
    if (m_texts.back().capacity() >= sizeof(std::string))
        m_textBytes += m_texts.back().capacity() + 1;
    m_longestText = std::max(m_longestText, line1251.size());
    ++m_size;
}

kvirlon::Representations PaneLines::repFromBits(unsigned bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

std::uint64_t PaneLines::offsetOf(std::size_t row, const Entry& e) const {
    if (e.kind & kWide) return m_wide[e.value];
    return m_bases[row >> kChunkShift] + e.value;
}

std::string_view PaneLines::line(std::size_t row, Scratch& scratch) const {
    const Entry& e = entry(row);
    if (e.kind == kText) return m_texts[e.value];
    const std::size_t n = kvirlon::ReportLayout::writeDiffLine(scratch, offsetOf(row, e), e.b1,
                                                               e.b2, repFromBits(e.kind & 0x0F));
    return {scratch, n};
}

std::size_t PaneLines::lineLength(std::size_t row) const {
    const Entry& e = entry(row);
    if (e.kind == kText) return m_texts[e.value].size();
    return kvirlon::ReportLayout::diffLineLength(offsetOf(row, e), repFromBits(e.kind & 0x0F));
}

std::size_t PaneLines::longestLength() const {
    std::size_t longest = m_longestText;
    for (unsigned bits = 0; bits < 16; ++bits) {
        if (m_seenReps & (1u << bits))
            longest = std::max(longest, kvirlon::ReportLayout::diffLineLength(m_maxOffset[bits],
                                                                              repFromBits(bits)));
    }
    return longest;
}

std::size_t PaneLines::bytesUsed() const {
    return m_chunks.size() * kChunkRows * sizeof(Entry) +
           m_chunks.capacity() * sizeof(m_chunks[0]) + m_bases.capacity() * sizeof(std::uint64_t) +
           m_wide.capacity() * sizeof(std::uint64_t) + m_texts.capacity() * sizeof(std::string) +
           m_textBytes;
}
