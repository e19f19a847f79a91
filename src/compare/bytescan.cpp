#include "bytescan.h"

namespace kvirlon::ByteScan {

namespace {

// Bytes given to one memcmp before a step that differs is looked into.
constexpr std::size_t kBackStep = 1024;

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

}  // namespace

std::size_t lastDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                           std::size_t to) {
    std::size_t end = to;
    while (end - from > kBackStep) {
        if (std::memcmp(a + end - kBackStep, b + end - kBackStep, kBackStep) != 0)
            return lastInStep(a, b, end - kBackStep, end);
        end -= kBackStep;
    }
    const std::size_t k = lastInStep(a, b, from, end);
    return k == end ? to : k;
}

}  // namespace kvirlon::ByteScan
