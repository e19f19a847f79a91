#pragma once

#include <sys/mman.h>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kvirlon {

// Makes room in `text` for `size` bytes before a large file is read or
// built in it. The memory of a large string comes fresh from the system and
// every page of it is faulted in when first written; for a file of many
// megabytes (a log pasted into a settings file) those faults cost more
// than the copy itself, so the whole 2 MB blocks of it are asked for as
// huge pages (a hint the system may ignore; nothing else changes).
inline void reserveLarge(std::string& text, std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    text.reserve(size);
    if (size < 2 * kHugePage) return;
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace kvirlon
