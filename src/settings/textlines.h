#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kvirlon {

// One line of a text: its characters are [begin, end), its line end [end, next).
struct TextLine {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// The lines of a settings or history file. CR LF, a lone LF or a lone CR
// each end one line; a line end at the very end starts no further line; a
// last line without a line end is still a line.
inline std::vector<TextLine> splitLines(std::string_view text) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back({pos, text.size(), text.size()});
            break;
        }
        std::size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

}  // namespace kvirlon
