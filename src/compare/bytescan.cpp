#include "bytescan.h"

namespace kvirlon::ByteScan {

namespace {

// Bytes given to one memcmp before a step that differs is looked into, in
// the backward scan and the count.
constexpr std::size_t kLocalStep = 1024;

// The index, within its word, of the highest-addressed differing byte of
// a word difference d != 0.
unsigned lastByteOf(std::uint64_t d) {
    if constexpr (std::endian::native == std::endian::little)
        return 7 - static_cast<unsigned>(std::countl_zero(d)) / 8;
    else
        return 7 - static_cast<unsigned>(std::countr_zero(d)) / 8;
}

std::size_t lastInStep(const unsigned char* a, const unsigned char* b, std::size_t from,
                       std::size_t to) {
    std::size_t end = to;
    for (; end - from >= 8; end -= 8)
        if (const std::uint64_t d = detail::word(a + end - 8) ^ detail::word(b + end - 8))
            return end - 8 + lastByteOf(d);
    while (end > from) {
        --end;
        if (a[end] != b[end]) return end;
    }
    return to;
}

// The differing bytes of a step, a word at a time: a byte of x ^ y that is
// not zero gets its high bit set by adding 0x7F to its low seven bits or by
// its own high bit.
std::size_t countInStep(const unsigned char* a, const unsigned char* b, std::size_t from,
                        std::size_t to) {
    constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
    std::size_t n = 0;
    for (; to - from >= 8; from += 8) {
        const std::uint64_t d = detail::word(a + from) ^ detail::word(b + from);
        n += static_cast<std::size_t>(std::popcount((((d & kLow) + kLow) | d) & ~kLow));
    }
    for (; from < to; ++from) n += a[from] != b[from] ? 1 : 0;
    return n;
}

}  // namespace

std::size_t lastDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                           std::size_t to) {
    std::size_t end = to;
    while (end - from > kLocalStep) {
        if (std::memcmp(a + end - kLocalStep, b + end - kLocalStep, kLocalStep) != 0)
            return lastInStep(a, b, end - kLocalStep, end);
        end -= kLocalStep;
    }
    const std::size_t k = lastInStep(a, b, from, end);
    return k == end ? to : k;
}

std::size_t countDifferences(const unsigned char* a, const unsigned char* b, std::size_t from,
                             std::size_t to) {
    std::size_t n = 0;
    while (to - from > kLocalStep) {
        if (std::memcmp(a + from, b + from, kLocalStep) != 0)
            n += countInStep(a, b, from, from + kLocalStep);
        from += kLocalStep;
    }
    return n + countInStep(a, b, from, to);
}

}  // namespace kvirlon::ByteScan
