#include "panelines.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

static_assert(sizeof(PaneLines::Scratch) >= kvirlon::ReportLayout::kMaxDiffLine);

void PaneLines::clear()
{
    // Swap with empties so that the memory is really given back.
    decltype(m_chunks)().swap(m_chunks);
    std::vector<std::string>().swap(m_texts);
    m_tail = nullptr;
    m_tailFill = kChunkRows;
    m_size = 0;
    m_textBytes = 0;
    m_longestText = 0;
    std::fill(std::begin(m_maxOffset), std::end(m_maxOffset), 0);
    m_seenReps = 0;
}

void PaneLines::FreeChunk::operator()(Entry* chunk) const
{
    std::free(chunk);
}

// Chunks are aligned to their size and, on Linux, offered to the kernel for
// huge pages: filling tens of millions of rows then costs a few page faults
// per chunk instead of one per 4 KiB.
void PaneLines::addChunk()
{
    static_assert(sizeof(Entry) == 16, "a difference line must stay 16 bytes");
    constexpr std::size_t bytes = kChunkRows * sizeof(Entry);
    m_chunks.reserve(m_chunks.size() + 1);
    void* memory = std::aligned_alloc(bytes, bytes);
    if (!memory)
        throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    m_chunks.emplace_back(static_cast<Entry*>(memory));
    m_tail = m_chunks.back().get();
    m_tailFill = 0;
}

void PaneLines::addText(std::string_view line1251)
{
    if (m_tailFill == kChunkRows)
        addChunk();
    Entry& e = m_tail[m_tailFill++];
    e.value = m_texts.size();
    e.b1 = 0;
    e.b2 = 0;
    e.kind = kText;
    m_texts.emplace_back(line1251);
    if (m_texts.back().capacity() >= sizeof(std::string))
        m_textBytes += m_texts.back().capacity() + 1;
    m_longestText = std::max(m_longestText, line1251.size());
    ++m_size;
}

kvirlon::Representations PaneLines::repFromBits(unsigned bits)
{
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

std::string_view PaneLines::line(std::size_t row, Scratch& scratch) const
{
    const Entry& e = entry(row);
    if (e.kind == kText)
        return m_texts[e.value];
    const std::size_t n = kvirlon::ReportLayout::writeDiffLine(scratch, e.value, e.b1, e.b2,
                                                                repFromBits(e.kind));
    return {scratch, n};
}

std::size_t PaneLines::lineLength(std::size_t row) const
{
    const Entry& e = entry(row);
    if (e.kind == kText)
        return m_texts[e.value].size();
    return kvirlon::ReportLayout::diffLineLength(e.value, repFromBits(e.kind));
}

std::size_t PaneLines::longestLength() const
{
    std::size_t longest = m_longestText;
    for (unsigned bits = 0; bits < 16; ++bits) {
        if (m_seenReps & (1u << bits))
            longest = std::max(longest, kvirlon::ReportLayout::diffLineLength(
                                            m_maxOffset[bits], repFromBits(bits)));
    }
    return longest;
}

std::size_t PaneLines::bytesUsed() const
{
    return m_chunks.size() * kChunkRows * sizeof(Entry)
         + m_chunks.capacity() * sizeof(m_chunks[0])
         + m_texts.capacity() * sizeof(std::string) + m_textBytes;
}
