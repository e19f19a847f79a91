#pragma once

#include <sys/mman.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvirlon {

// Makes room in `text` for `size` bytes before a large file is read or
// built in it. The memory of a large string comes fresh from the system and
// every page of it is faulted in when first written; for a file of many
// megabytes (a log pasted into a settings file) those faults cost several
// times the copy itself. So the whole 2 MB blocks of it are asked for as
// huge pages and all of them are mapped in one call (hints: a system that
// lacks either ignores it, and nothing else changes).
inline void reserveLarge(std::string& text, std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    text.reserve(size);
    if (size < 2 * kHugePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last <= first) return;
    char* const blocks = text.data() + (first - begin);
    ::madvise(blocks, last - first, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    ::madvise(blocks, last - first, MADV_POPULATE_WRITE);
#endif
}

}  // namespace kvirlon
