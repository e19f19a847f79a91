#pragma once
// File names are bytes; the window shows them as text. PathText maps the one
// to the other without loss, whatever the bytes' encoding:
//   - toText: the bytes read as UTF-8; every byte that is not part of a
//     valid UTF-8 sequence (0x80 to 0xFF only) becomes the lone surrogate
//     U+DC00 + byte (U+DC80 to U+DCFF), so "/tmp/\xff.bin" shows as
//     "/tmp/" U+DCFF ".bin". (Qt draws a lone surrogate as a replacement
//     box: readable, and the name around it unchanged.)
//   - toBytes: the reverse. Characters become their UTF-8 bytes; a lone
//     surrogate U+DC80 to U+DCFF becomes its byte again; any other lone
//     surrogate (which toText never gives) becomes the UTF-8 of U+FFFD.
// For all bytes b, toBytes(toText(b)) == b; for text without lone
// surrogates, toText(toBytes(t)) == t.
//
// A text form for files that hold texts as UTF-8 only (the settings files'
// marked form): toEscapedUtf8 is toBytes, except that each lone surrogate is
// kept as its three-byte UTF-8 form (ED B2 80 to ED B3 BF), so the result is
// a UTF-8 look-alike that holds no invalid byte; fromEscapedUtf8 gives the
// bytes back, or nothing when the text is neither valid UTF-8 nor such a
// look-alike.

#include <optional>
#include <string>
#include <string_view>

namespace kvirlon {

class PathText {
public:
    static std::u16string toText(std::string_view bytes);
    static std::string toBytes(std::u16string_view text);

    // Bytes that are not valid UTF-8 in the escaped form (valid UTF-8 is
    // returned as it is).
    static std::string toEscapedUtf8(std::string_view bytes);
    static std::optional<std::string> fromEscapedUtf8(std::string_view escaped);
};

}  // namespace kvirlon
