#pragma once

#include <string_view>

namespace kvirlon {

// The part of a text before its first CR, LF or NUL: as much of it as one
// line of a settings or history file can hold without changing another line.
inline std::string_view firstLine(std::string_view text) noexcept {
    return text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
}

}  // namespace kvirlon
