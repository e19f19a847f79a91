#pragma once
// UTF-8 read one sequence at a time: the program's one UTF-8 decoder.

#include <cstddef>
#include <string_view>

namespace kvirlon {

class Utf8 {
public:
    // Whether the three-byte forms of U+D800..U+DFFF count as sequences:
    // UTF-8 proper refuses them; text that carries the lone surrogates of a
    // UTF-16 file in UTF-8 form allows them.
    enum class Surrogates { Refused, Allowed };

    // The length (1 to 4) of the well-formed sequence that starts at
    // text[pos], its code point in c; 0 when the bytes there form none: a
    // stray or cut-short sequence, an overlong form, a value above U+10FFFF,
    // or a surrogate that is refused. pos must be inside text.
    static std::size_t decode(std::string_view text, std::size_t pos, char32_t& c,
                              Surrogates surrogates = Surrogates::Refused);
};

}  // namespace kvirlon
