#include "bytescan.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kvirlon::ByteScan {

namespace {

// Bytes given to one memcmp before a step that differs is looked into.
constexpr std::size_t kStep = 1024;

std::uint64_t word(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The index, within its word, of the lowest-addressed (first) or the
// highest-addressed (last) differing byte of x ^ y != 0.
unsigned firstByteOf(std::uint64_t d) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<unsigned>(std::countr_zero(d)) / 8;
    else
        return static_cast<unsigned>(std::countl_zero(d)) / 8;
}

unsigned lastByteOf(std::uint64_t d) {
    if constexpr (std::endian::native == std::endian::little)
        return 7 - static_cast<unsigned>(std::countl_zero(d)) / 8;
    else
        return 7 - static_cast<unsigned>(std::countr_zero(d)) / 8;
}

std::size_t firstInStep(const unsigned char* a, const unsigned char* b, std::size_t from,
                        std::size_t to) {
    for (; to - from >= 8; from += 8)
        if (const std::uint64_t d = word(a + from) ^ word(b + from)) return from + firstByteOf(d);
    while (from < to && a[from] == b[from]) ++from;
    return from;
}

std::size_t lastInStep(const unsigned char* a, const unsigned char* b, std::size_t from,
                       std::size_t to) {
    std::size_t end = to;
    for (; end - from >= 8; end -= 8)
        if (const std::uint64_t d = word(a + end - 8) ^ word(b + end - 8))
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
        const std::uint64_t d = word(a + from) ^ word(b + from);
        n += static_cast<std::size_t>(std::popcount((((d & kLow) + kLow) | d) & ~kLow));
    }
    for (; from < to; ++from) n += a[from] != b[from] ? 1 : 0;
    return n;
}

}  // namespace

std::size_t firstDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                            std::size_t to) {
    while (to - from > kStep) {
        if (std::memcmp(a + from, b + from, kStep) != 0)
            return firstInStep(a, b, from, from + kStep);
        from += kStep;
    }
    return firstInStep(a, b, from, to);
}

std::size_t lastDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                           std::size_t to) {
    std::size_t end = to;
    while (end - from > kStep) {
        if (std::memcmp(a + end - kStep, b + end - kStep, kStep) != 0)
            return lastInStep(a, b, end - kStep, end);
        end -= kStep;
    }
    const std::size_t k = lastInStep(a, b, from, end);
    return k == end ? to : k;
}

std::size_t countDifferences(const unsigned char* a, const unsigned char* b, std::size_t from,
                             std::size_t to) {
    std::size_t n = 0;
    while (to - from > kStep) {
        if (std::memcmp(a + from, b + from, kStep) != 0) n += countInStep(a, b, from, from + kStep);
        from += kStep;
    }
    return n + countInStep(a, b, from, to);
}

}  // namespace kvirlon::ByteScan
