#pragma once
// The bytes selected in the difference viewer: a run of offsets from an
// anchor to the cursor, both included, the same offsets in both files.
// Without a selection (after collapse()) the run is the cursor's byte alone,
// so copying always has something to copy. A plain value, no widget.

#include <cstdint>

namespace kvirlon {

class ByteSelection {
public:
    // Cursor and anchor at `at`; nothing selected.
    void collapse(std::uint64_t at);
    // The cursor goes to `at`; the anchor stays where it was (the old cursor
    // when nothing was selected), and the run between them is selected.
    void extendTo(std::uint64_t at);
    // The cursor goes to `at`: extendTo() when `extend`, collapse() otherwise.
    void moveTo(std::uint64_t at, bool extend);

    std::uint64_t cursor() const { return cursor_; }
    std::uint64_t anchor() const { return anchor_; }
    // True after extendTo(), until the next collapse().
    bool active() const { return active_; }
    // The run, first and last offset included.
    std::uint64_t first() const { return anchor_ < cursor_ ? anchor_ : cursor_; }
    std::uint64_t last() const { return anchor_ < cursor_ ? cursor_ : anchor_; }
    // Bytes in the run (at least 1; 2^64 bytes read as 2^64 - 1).
    std::uint64_t byteCount() const;
    // Whether `offset` is highlighted: in the run of an active selection.
    bool selects(std::uint64_t offset) const {
        return active_ && offset >= first() && offset <= last();
    }

private:
    std::uint64_t anchor_ = 0;
    std::uint64_t cursor_ = 0;
    bool active_ = false;
};

}  // namespace kvirlon
