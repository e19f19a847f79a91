#pragma once
// How the texts of the settings and history files are stored. The program
// works in UTF-8 (file names: their bytes); the files hold Windows-1251 bytes. A text that 1251
// cannot hold (a path with, say, CJK letters or an emoji) is stored in a marked form, so that no
// stored value ever has to be guessed:
//   - toStored: the text is first cut at its first CR, LF or NUL (a stored
//     text is one line). A text whose characters are all in 1251 and that
//     does not begin with kUtf8Mark becomes its 1251 bytes. Any other valid
//     UTF-8 text becomes kUtf8Mark followed by its UTF-8 bytes. Bytes that
//     are not valid UTF-8 (a file name in another encoding, "/tmp/\xff")
//     are stored marked too, each byte that is not UTF-8 in the escaped
//     form of PathText (pathtext.h), so they come back exactly.
//   - fromStored: bytes that begin with kUtf8Mark and continue with valid
//     UTF-8 (escaped bytes allowed) are those bytes; all other bytes are
//     1251.
// So every stored value reads back as what was stored: plain 1251 bytes
// always read as 1251, whatever UTF-8 they might also happen to form (e.g.
// "C:\Т№5.bin", bytes D2 B9 ..., or "D:\ВЁ", bytes C2 A8).

#include <string>
#include <string_view>

namespace kvirlon {

class StoredText {
public:
    // Starts a value stored as UTF-8. '*' cannot occur in a Windows path and
    // hardly in any other, and a plain text that begins with the mark is
    // itself stored in the marked form, so the mark is never ambiguous.
    static constexpr std::string_view kUtf8Mark = "*UTF-8*";

    static std::string toStored(std::string_view utf8);
    // Valid UTF-8, except for the bytes of a file name stored escaped.
    static std::string fromStored(std::string_view stored);
};

}  // namespace kvirlon
