/*
 * Tests reading file bytes into UTF-8 text plus a form chosen by the byte-order mark, and writing
 * them back. Each row decodes the bytes, checks the form and the text, then encodes again and
 * requires the very same bytes, mark included. A separate test starts from UTF-8 text and encodes
 * it in each marked form.
 */
#include "filetext.h"

#include <gtest/gtest.h>

#include <string>

#include "rowname.h"

namespace kvirlon {
namespace {

using Form = FileText::Form;
using test::PrintTo;

// bytes is the whole file as read, mark included.
struct FormRow {
    const char* name;
    std::string bytes;
    Form form;
    std::string text;  // UTF-8 (or the bytes themselves for Plain)
};

class FileTextForms : public ::testing::TestWithParam<FormRow> {};

// The mark tells the form; the text comes out as UTF-8, and encoding it
// again gives every byte back.
TEST_P(FileTextForms, DecodesByTheMarkAndEncodesTheSameBytes) {
    const FileText file = FileText::decode(GetParam().bytes);
    EXPECT_EQ(file.form, GetParam().form);
    EXPECT_EQ(file.text, GetParam().text);
    // The mark must come back too: "Utf8MarkOnly" gives empty text yet three bytes out.
    EXPECT_EQ(file.encode(), GetParam().bytes);
}

// Bytes without a mark are Plain and kept as they are; UTF-16 rows use std::string(data, length)
// since a literal would stop at the first zero byte. A lone surrogate comes out as its three-byte
// form followed by "A", and in the odd-length row the text shows only "A" while encode must still
// return all five bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileTextForms,
    ::testing::Values(
        FormRow{"Plain1251", "a=\xC0\xE1\r\n", Form::Plain, "a=\xC0\xE1\r\n"},
        FormRow{"Empty", "", Form::Plain, ""},
        FormRow{"Utf8", "\xEF\xBB\xBF\xD0\xAF\r\n", Form::Utf8, "Я\r\n"},
        FormRow{"Utf8MarkOnly", "\xEF\xBB\xBF", Form::Utf8, ""},
        FormRow{"Utf16LeCyrillic", std::string("\xFF\xFE\x2F\x04\x0D\x00\x0A\x00", 8),
                Form::Utf16Le, "Я\r\n"},
        FormRow{"Utf16BeCyrillic", std::string("\xFE\xFF\x04\x2F\x00\x0D\x00\x0A", 8),
                Form::Utf16Be, "Я\r\n"},
        FormRow{"Utf16LeEmojiPair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Form::Utf16Le, "😀"},
        FormRow{"Utf16BeEmojiPair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), Form::Utf16Be, "😀"},
        FormRow{"Utf16BeChinese", std::string("\xFE\xFF\x4E\x2D\x65\x87", 6), Form::Utf16Be,
                "中文"},
        FormRow{"Utf16LeLoneSurrogateKept", std::string("\xFF\xFE\x3D\xD8\x41\x00", 6),
                Form::Utf16Le,
                "\xED\xA0\xBD"
                "A"},
        FormRow{"Utf16BeOddLastByteKept", std::string("\xFE\xFF\x00\x41\x42", 5), Form::Utf16Be,
                "A"}),
    test::RowName());

// Я and 中 are one 16-bit unit each and 😀 a surrogate pair, so each UTF-16 form is 2 mark bytes
// plus 4 units × 2 = 10 bytes.
TEST(FileTextEncode, ATextGivenInUtf8GoesOutInEachForm) {
    FileText file;
    file.text = "Я中😀";
    file.form = Form::Utf16Le;
    EXPECT_EQ(file.encode(), std::string("\xFF\xFE\x2F\x04\x2D\x4E\x3D\xD8\x00\xDE", 10));
    file.form = Form::Utf16Be;
    EXPECT_EQ(file.encode(), std::string("\xFE\xFF\x04\x2F\x4E\x2D\xD8\x3D\xDE\x00", 10));
    file.form = Form::Utf8;
    // The UTF-8 form is the three-byte mark followed by the text unchanged.
    EXPECT_EQ(file.encode(), "\xEF\xBB\xBFЯ中😀");
}

}  // namespace
}  // namespace kvirlon
