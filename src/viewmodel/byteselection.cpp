/*
 * A byte run kept as an anchor and a cursor, with active_ telling a selection from a lone cursor
 * byte.
 */
#include "byteselection.h"

#include <limits>

namespace kvirlon {

void ByteSelection::collapse(std::uint64_t at) {
    anchor_ = cursor_ = at;
    active_ = false;
}

void ByteSelection::extendTo(std::uint64_t at) {
    // Only a new selection takes its anchor from the cursor.
    if (!active_) anchor_ = cursor_;
    cursor_ = at;
    active_ = true;
}

void ByteSelection::moveTo(std::uint64_t at, bool extend) {
    extend ? extendTo(at) : collapse(at);
}

std::uint64_t ByteSelection::byteCount() const {
    const std::uint64_t span = last() - first();
    // A run over every offset has span 2^64 - 1, and adding one would wrap to 0.
    return span == std::numeric_limits<std::uint64_t>::max() ? span : span + 1;
}

}  // namespace kvirlon
