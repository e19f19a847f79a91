#pragma once
// The blank of text that people edit by hand: the settings files' lines,
// names and values, and the numbers stored in them. Space, tab, vertical tab
// and form feed are blanks; line ends, the no-break space 0xA0 and every
// other byte are not.
//
// The report's fields and the path fields are trimmed by TextUtil's
// routines instead, whose blank is the space alone.

#include <string_view>

namespace kvirlon {

class Blank {
public:
    static constexpr bool is(char c) noexcept {
        return c == ' ' || c == '\t' || c == '\v' || c == '\f';
    }
    // text without the blanks at both ends (a view into the same bytes).
    static constexpr std::string_view trim(std::string_view text) noexcept {
        while (!text.empty() && is(text.front())) text.remove_prefix(1);
        while (!text.empty() && is(text.back())) text.remove_suffix(1);
        return text;
    }
};

}  // namespace kvirlon
