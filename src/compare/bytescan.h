#pragma once
// Where two byte ranges of the same length first or last differ, and how
// many bytes differ: equal
// stretches go by in memcmp steps, the step that differs is looked at word by
// word. Both functions read a[from..to) and b[from..to) only; from <= to.

#include <cstddef>

namespace kvirlon::ByteScan {

// The first k in [from, to) with a[k] != b[k], or to when there is none.
std::size_t firstDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                            std::size_t to);
// The last k in [from, to) with a[k] != b[k], or to when there is none.
std::size_t lastDifference(const unsigned char* a, const unsigned char* b, std::size_t from,
                           std::size_t to);
// How many k in [from, to) have a[k] != b[k].
std::size_t countDifferences(const unsigned char* a, const unsigned char* b, std::size_t from,
                             std::size_t to);

}  // namespace kvirlon::ByteScan
