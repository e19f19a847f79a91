#pragma once
// How the texts of the settings and history files are stored. The program
// works in UTF-8; the files hold Windows-1251 bytes. A text that 1251 cannot
// hold (a path with, say, CJK letters or an emoji) is stored as UTF-8 so it
// survives a save and the next load:
//   - toStored: the text is first cut at its first CR, LF or NUL (a stored
//     text is one line); then a text whose characters are all in 1251
//     becomes 1251 bytes, any other text (also one that is not valid UTF-8)
//     is stored as it is.
//   - fromStored: bytes that are valid UTF-8 and hold at least one character
//     outside 1251 are taken as UTF-8; all other bytes are taken as 1251.
// Every 1251 text and every text with a character outside 1251 comes back
// unchanged. The one loss: a 1251 text whose bytes happen to form valid
// UTF-8 with a character outside 1251 (e.g. "Т‚", bytes D2 82, which read
// as U+0482) is read back as that UTF-8; ordinary Russian and Latin text
// never forms such bytes.

#include <string>
#include <string_view>

namespace kvirlon {

class StoredText {
public:
    static std::string toStored(std::string_view utf8);
    // Always returns valid UTF-8.
    static std::string fromStored(std::string_view stored);
};

}  // namespace kvirlon
