#pragma once
// The lines of the result pane, kept compactly. A difference line is stored
// as its values and its text is built on demand: 8 bytes a row, the offset
// kept as a 32-bit distance from its chunk's base offset (a report's offsets
// rise, so they fit); an offset that does not fit is kept whole in a side
// table (16 bytes for that row). Other lines (header, rule) are kept as text
// and referenced from their row. Rows live in fixed-size chunks, so appending
// is O(1) and allocates only once per kChunkRows rows.
//
// Plain C++: no Qt. Lines are Windows-1251 byte strings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reportlayout.h"

class PaneLines {
public:
    static constexpr std::size_t kChunkShift = 18;
    static constexpr std::size_t kChunkRows = std::size_t{1} << kChunkShift;  // 2 MiB a chunk

    // Room that line() may need in its scratch buffer for a difference line.
    using Scratch = char[kvirlon::ReportLayout::kMaxDiffLine];

    void clear();
    void addText(std::string_view line1251);
    void addDiff(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                 const kvirlon::Representations& rep) {
        if (tailFill_ == kChunkRows) addChunk(offset);
        const unsigned bits = repBits(rep);
        Entry& e = tail_[tailFill_++];
        const std::uint64_t distance = offset - tailBase_;  // wraps when offset < base
        if (distance <= UINT32_MAX) {
            e.value = static_cast<std::uint32_t>(distance);
            e.kind = static_cast<std::uint8_t>(bits);
        } else {
            e.value = addWide(offset);
            e.kind = static_cast<std::uint8_t>(bits | kWide);
        }
        e.b1 = b1;
        e.b2 = b2;
        if (offset > maxOffset_[bits]) maxOffset_[bits] = offset;
        seenReps_ |= 1u << bits;
        ++size_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The bytes of line `row` (< size()). A text line is returned from the
    // store; a difference line is written into `scratch`. The view stays valid
    // until the store or the scratch buffer changes.
    std::string_view line(std::size_t row, Scratch& scratch) const;
    std::size_t lineLength(std::size_t row) const;
    // Length of the longest line held; cheap (no scan of the rows).
    std::size_t longestLength() const;

    // Bytes allocated by the store: chunks, chunk tables, side tables and text.
    std::size_t bytesUsed() const;

private:
    struct Entry {
        std::uint32_t value;  // distance from the chunk's base, or an index (kText, kWide)
        std::uint8_t b1;
        std::uint8_t b2;
        std::uint8_t kind;  // the representation bits, with kWide or kText
    };
    static constexpr std::uint8_t kWide = 0x40;  // value indexes wide_
    static constexpr std::uint8_t kText = 0x80;  // value indexes texts_

    static unsigned repBits(const kvirlon::Representations& r) {
        return unsigned(r.ascii) | unsigned(r.hex) << 1 | unsigned(r.dec) << 2 |
               unsigned(r.bin) << 3;
    }
    static kvirlon::Representations repFromBits(unsigned bits);

    const Entry& entry(std::size_t row) const {
        return chunks_[row >> kChunkShift][row & (kChunkRows - 1)];
    }
    std::uint64_t offsetOf(std::size_t row, const Entry& e) const;
    void addChunk(std::uint64_t base);
    std::uint32_t addWide(std::uint64_t offset);

    struct FreeChunk {
        void operator()(Entry* chunk) const;
    };
    std::vector<std::unique_ptr<Entry[], FreeChunk>> chunks_;
    std::vector<std::uint64_t> bases_;  // base offset of each chunk
    Entry* tail_ = nullptr;
    std::uint64_t tailBase_ = 0;
    std::size_t tailFill_ = kChunkRows;  // rows used in the last chunk
    std::size_t size_ = 0;

    std::vector<std::uint64_t> wide_;
    std::vector<std::string> texts_;
    std::size_t textBytes_ = 0;
    std::size_t longestText_ = 0;

    // Largest offset seen per representation set: the longest difference
    // line of a set is the one with the most offset digits.
    std::uint64_t maxOffset_[16] = {};
    unsigned seenReps_ = 0;
};
