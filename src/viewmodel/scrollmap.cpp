#include "scrollmap.h"

#include <algorithm>

namespace kvirlon {

using Wide = unsigned __int128;

int ScrollMap::barMaximum() const {
    return static_cast<int>(std::min<std::uint64_t>(maxTop_, kMaxBar));
}

int ScrollMap::toBar(std::uint64_t row) const {
    row = std::min(row, maxTop_);
    if (maxTop_ <= kMaxBar) return static_cast<int>(row);
    // Rounded up, so that fromBar's rounding down comes back to the same value.
    const Wide scaled = (Wide(row) * kMaxBar + maxTop_ - 1) / maxTop_;
    return static_cast<int>(scaled);
}

std::uint64_t ScrollMap::fromBar(int value) const {
    const auto v = static_cast<std::uint64_t>(std::clamp(value, 0, barMaximum()));
    if (maxTop_ <= kMaxBar) return v;
    return static_cast<std::uint64_t>(Wide(v) * maxTop_ / kMaxBar);
}

}  // namespace kvirlon
