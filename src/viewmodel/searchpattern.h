#pragma once
// What the viewer's search (Ctrl+F) looks for, as bytes: hex digits (in
// pairs, blanks between bytes allowed), or text written in Windows-1251,
// DOS-866 or UTF-8. Plain functions, no state.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kvirlon::SearchPattern {

enum class Kind { Hex, Text1251, Text866, Utf8 };

// The longest pattern looked for, in bytes.
constexpr std::size_t kMaxBytes = 4096;

// The bytes of `text` as `kind` says; none for an empty text, hex that is
// not whole pairs of digits, a character the code page has no byte for
// (866: ASCII and the Russian letters the viewer shows), or more than
// kMaxBytes bytes.
std::optional<std::string> bytes(Kind kind, std::u32string_view text);

}  // namespace kvirlon::SearchPattern
