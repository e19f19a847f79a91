#pragma once
// The lines of the result pane, kept compactly. A difference line is stored
// as its values and its text is built on demand; other lines (header, rule)
// are kept as text.
//
// Rows are packed into blocks of at most kBlockRows rows. A block holds rows
// of one representation set (a change of options starts a new block) and
// records its first row, its first expected offset, where its bytes start,
// the character offset of its first row and its first text line. Inside a
// block, each group of eight rows starts with a control byte (one bit a row):
// a clear bit is a difference line at the expected offset (the previous
// difference's offset plus one), followed by its two bytes; a set bit is
// followed by a varint (7 bits a byte, low bits first): 0 for the next text
// line, otherwise offset - expected (modulo 2^64) of a difference line,
// followed by its two bytes. Dense differences thus cost a little over two
// bytes a line. Options that change every few lines cost a block each.
//
// Reading a row finds its block (binary search, or the last block read) and
// decodes the whole block into a small cache, so reading rows in order or
// near each other decodes each block once. The cache makes the const reading
// functions unsafe to call from two threads at once.
//
// Positions in the text: the text is the lines joined with '\n' (no break
// after the last line); a character offset counts Windows-1251 bytes.
//
// Plain C++: no Qt. Lines are Windows-1251 byte strings.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comparehost.h"
#include "reportlayout.h"

class PaneLines {
public:
    static constexpr std::size_t kBlockRows = 512;

    // Room that line() may need in its scratch buffer for a difference line.
    using Scratch = char[kvirlon::ReportLayout::kMaxDiffLine];

    PaneLines() = default;
    PaneLines(const PaneLines&) = delete;
    PaneLines& operator=(const PaneLines&) = delete;

    // Removes every line and gives the memory back to the system.
    void clear();
    void addText(std::string_view line1251);
    void addDiff(std::uint64_t offset, std::uint8_t b1, std::uint8_t b2,
                 const kvirlon::Representations& rep) {
        const kvirlon::Difference diff{offset, b1, b2};
        addDiffs({&diff, 1}, rep);
    }
    // A difference line for each of `diffs`, in order; as fast per line as
    // the store can go, for batches of a run.
    void addDiffs(std::span<const kvirlon::Difference> diffs, const kvirlon::Representations& rep);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The bytes of line `row` (< size()). A text line is returned from the
    // store; a difference line is written into `scratch`. The view stays valid
    // until the store or the scratch buffer changes.
    std::string_view line(std::size_t row, Scratch& scratch) const;
    std::size_t lineLength(std::size_t row) const;
    // The offset of line `row` (< size()) when it is a difference line; none
    // for a text line.
    std::optional<std::uint64_t> diffOffset(std::size_t row) const;
    // Length of the longest line held; cheap (no scan of the rows).
    std::size_t longestLength() const;

    // Characters in the text, line breaks included.
    std::uint64_t charCount() const { return size_ == 0 ? 0 : chars_ - 1; }
    // Character offset where line `row` (<= size()) starts; for size(), the
    // offset just past the end plus one (as if a last line break followed).
    std::uint64_t rowStart(std::size_t row) const;
    // The line holding character offset `at` (< charCount(); a line break
    // belongs to the line it ends). Needs a non-empty store.
    std::size_t rowAt(std::uint64_t at) const;

    // Bytes allocated by the store: blocks' bytes, block index, text lines.
    std::size_t bytesUsed() const;

private:
    struct Block {
        std::uint64_t firstRow;
        std::uint64_t pos;        // where its bytes start: segment << kSegmentShift | byte
        std::uint64_t expected;   // the offset a clear bit stands for at its first row
        std::uint64_t charStart;  // character offset of its first row
        std::uint32_t firstText;  // index in texts_ of its first text line
        std::uint32_t bits;       // its representation set
    };
    struct Row {
        std::uint64_t offset;  // or, for a text line, its index in texts_
        std::uint8_t b1;
        std::uint8_t b2;
        bool text;
    };

    // Bytes are kept in segments: the first few small, so that a small pane
    // stays small, then kSegmentBytes each, aligned to their size, offered
    // to the kernel as huge pages and given their memory in one call when
    // allocated: filling them then costs no page fault every 4 KiB (where no
    // huge page is to be had, those 512 faults a segment took longer than
    // the appends themselves).
    static constexpr std::size_t kSegmentShift = 21;
    static constexpr std::size_t kSegmentBytes = std::size_t{1} << kSegmentShift;  // 2 MiB
    static constexpr std::size_t kSmallSegments = 4;
    static constexpr std::size_t kSmallSegmentBytes = kSegmentBytes / 8;
    // Most bytes a block may take: control bytes and rows with 10-byte varints.
    static constexpr std::size_t kMaxBlockBytes = kBlockRows / 8 + kBlockRows * (10 + 2);

    static unsigned repBits(const kvirlon::Representations& r) {
        return unsigned(r.ascii) | unsigned(r.hex) << 1 | unsigned(r.dec) << 2 |
               unsigned(r.bin) << 3;
    }
    static kvirlon::Representations repFromBits(unsigned bits);

    static std::uint8_t* writeVarint(std::uint8_t* to, std::uint64_t v) {
        while (v >= 0x80) {
            *to++ = static_cast<std::uint8_t>(v | 0x80);
            v >>= 7;
        }
        *to++ = static_cast<std::uint8_t>(v);
        return to;
    }
    void startBlock(unsigned bits);
    void startGroup() {
        control_ = write_++;
        *control_ = 0;
    }
    void newWidth(std::uint64_t offset);

    // The row, from the cache (decoding its block when needed).
    const Row& row(std::size_t index) const;
    std::size_t blockOf(std::size_t row) const;
    void decode(std::size_t block) const;
    std::size_t rowLength(const Row& r, unsigned bits) const;

    struct FreeSegment {
        void operator()(std::uint8_t* segment) const;
    };
    std::vector<std::unique_ptr<std::uint8_t[], FreeSegment>> segments_;
    std::size_t segmentBytes_ = 0;        // all of them
    std::uint8_t* segmentEnd_ = nullptr;  // of the last one
    std::vector<Block> blocks_;
    std::vector<std::string> texts_;
    std::size_t textBytes_ = 0;
    std::size_t longestText_ = 0;

    // The block being written.
    std::uint8_t* write_ = nullptr;
    std::uint8_t* control_ = nullptr;
    std::size_t blockRows_ = kBlockRows;
    unsigned blockBits_ = ~0u;
    std::uint64_t expected_ = 0;

    std::size_t size_ = 0;
    std::uint64_t chars_ = 0;  // characters so far, with a break after every line
    // Length of difference lines of the current block's set for offsets in
    // [widthFrom_, widthTo_] (the offset column's width is the same there).
    std::size_t diffLength_ = 0;
    std::uint64_t widthFrom_ = 1;
    std::uint64_t widthTo_ = 0;

    // Longest difference line: every offset width of every representation
    // set passes through newWidth().
    std::size_t longestDiff_ = 0;

    // The block last decoded: its index, its rows decoded, the rows.
    mutable std::size_t cachedBlock_ = SIZE_MAX;
    mutable std::size_t cachedRows_ = 0;
    mutable std::unique_ptr<Row[]> cache_;
};
