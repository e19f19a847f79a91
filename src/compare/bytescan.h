#pragma once
// Where two byte ranges of the same length first or last differ, and how
// many bytes differ: the one scan of the comparison run, the difference
// finder, the difference count and the shift aligner. Every function reads
// a[from..to) and b[from..to) only; from <= to.
//
// firstDifference looks at the next bytes word by word first (differences
// tend to cluster, and a dense run of them should not pay for a memcmp call
// each), then passes over equal stretches in large memcmp steps and looks
// into the step that differs word by word. It is inline: the comparison run
// calls it once for every difference it writes.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kvirlon::ByteScan {

namespace detail {

// Bytes looked at word by word before the memcmp steps begin.
inline constexpr std::size_t kNear = 64;
// Bytes given to one memcmp while equal stretches are passed over.
inline constexpr std::size_t kStep = 4096;

inline std::uint64_t word(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The index, within its word, of the lowest-addressed differing byte of
// a word difference d != 0.
inline std::size_t firstByteOf(std::uint64_t d) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(d)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(d)) / 8;
}

// The first k in [from, to) with a[k] != b[k], or to; word by word.
inline std::size_t firstByWords(const unsigned char* a, const unsigned char* b, std::size_t from,
                                std::size_t to) {
    for (; to - from >= 8; from += 8)
        if (const std::uint64_t d = word(a + from) ^ word(b + from)) return from + firstByteOf(d);
    while (from < to && a[from] == b[from]) ++from;
    return from;
}

}  // namespace detail

// The first k in [from, to) with a[k] != b[k], or to when there is none.
inline std::size_t firstDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                                   std::size_t to) {
    const std::size_t near = std::min(to, from + detail::kNear);
    from = detail::firstByWords(a, b, from, near);
    if (from < near) return from;
    while (to - from >= detail::kStep && std::memcmp(a + from, b + from, detail::kStep) == 0)
        from += detail::kStep;
    return detail::firstByWords(a, b, from, to);
}

// The last k in [from, to) with a[k] != b[k], or to when there is none.
std::size_t lastDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                           std::size_t to);
// How many k in [from, to) have a[k] != b[k].
std::size_t countDifferences(const unsigned char* a, const unsigned char* b, std::size_t from,
                             std::size_t to);

}  // namespace kvirlon::ByteScan
