#pragma once
// The text of a settings or list file in the form it was saved in, so that
// it can be read as UTF-8 or 8-bit lines and written back in that form:
//   - Plain: no byte-order mark; the bytes themselves (Windows-1251 text);
//   - Utf8: EF BB BF, then UTF-8;
//   - Utf16Le: FF FE, then UTF-16 little-endian;
//   - Utf16Be: FE FF, then UTF-16 big-endian.
// decode() never fails and encode(decode(bytes)) gives back the bytes
// unchanged for every content: a lone UTF-16 surrogate is carried as the
// three bytes UTF-8 would give it, and an odd last byte of a UTF-16 file
// is kept aside. (Invalid UTF-8 after a UTF-8 mark is carried as it is.)

#include <string>
#include <string_view>

namespace kvirlon {

class FileText {
public:
    enum class Form { Plain, Utf8, Utf16Le, Utf16Be };

    Form form = Form::Plain;
    // The content after the mark: the bytes themselves for Plain, else UTF-8.
    std::string text;
    // A UTF-16 file's last byte when its length is odd, else empty.
    std::string oddByte;

    bool isUnicode() const noexcept { return form != Form::Plain; }

    // The form is told by the byte-order mark at the start of `content`.
    static FileText decode(std::string content);
    // The content in the form: the mark, then the text. A UTF-8 sequence of
    // `text` that is not valid (only possible for text not made by decode)
    // becomes U+FFFD in a UTF-16 form.
    std::string encode() const;
};

}  // namespace kvirlon
