#pragma once
// The terminal, as the command line asks about it: whether a descriptor
// is one, and how wide it is.

#include <optional>

namespace kvirlon {

class Terminal {
public:
    static bool isTerminal(int fd);
    // The columns of the terminal at fd; nothing when it cannot tell.
    static std::optional<int> columns(int fd);
};

}  // namespace kvirlon
