#pragma once
// A scroll bar (int values) over a 64-bit range of rows: one step per row
// while the rows fit in kMaxBar, otherwise each value stands for an even
// share of the rows. The two ends map to each other, the mapping keeps
// order, and a value taken to a row and back is the same value.

#include <cstdint>

namespace kvirlon {

class ScrollMap {
public:
    static constexpr int kMaxBar = 1 << 30;

    // maxTop: the largest first visible row (0: nothing to scroll).
    explicit ScrollMap(std::uint64_t maxTop = 0) : maxTop_(maxTop) {}

    std::uint64_t maxTop() const { return maxTop_; }
    // The scroll bar's maximum (its minimum is 0).
    int barMaximum() const;
    // The bar's value for a first row (rows past maxTop count as maxTop).
    int toBar(std::uint64_t row) const;
    // The first row for a bar value (values are clamped to [0, barMaximum()]).
    std::uint64_t fromBar(int value) const;

private:
    std::uint64_t maxTop_;
};

}  // namespace kvirlon
