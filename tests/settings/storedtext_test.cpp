#include "storedtext.h"

#include <gtest/gtest.h>

#include "rowname.h"

namespace kvirlon {
namespace {

struct TextRow {
    const char* name;
    friend void PrintTo(const TextRow& row, std::ostream* os) { *os << row.name; }
    std::string utf8;
    std::string stored;  // the bytes on disk
};

class StoredTextRoundTrip : public ::testing::TestWithParam<TextRow> {};

TEST_P(StoredTextRoundTrip, StoresAndReadsBack) {
    const TextRow& row = GetParam();
    EXPECT_EQ(StoredText::toStored(row.utf8), row.stored);
    EXPECT_EQ(StoredText::fromStored(row.stored), row.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StoredTextRoundTrip,
    ::testing::Values(TextRow{"Empty", "", ""},
                      TextRow{"Ascii", "/home/user/a b.bin", "/home/user/a b.bin"},
                      // Cyrillic and the other 1251 letters go to disk as 1251 bytes.
                      TextRow{"Cyrillic", "/дом/Привет Ёё.bin",
                              "/\xE4\xEE\xEC/\xCF\xF0\xE8\xE2\xE5\xF2 \xA8\xB8.bin"},
                      TextRow{"SymbolsOf1251", "№ € «»", "\xB9 \x88 \xAB\xBB"},
                      // Byte 0x98 has no character in 1251; it is carried as U+FFFD.
                      TextRow{"UndefinedByte98",
                              "a\xEF\xBF\xBD"
                              "b",
                              "a\x98"
                              "b"},
                      // Texts with a character outside 1251 stay UTF-8 on disk.
                      TextRow{"Cjk", "/data/日本語.txt", "/data/日本語.txt"},
                      TextRow{"Emoji", "/tmp/😀", "/tmp/😀"},
                      TextRow{"CyrillicWithCjk", "/дом/日本", "/дом/日本"},
                      TextRow{"LatinAccent", "/tmp/café", "/tmp/café"}),
    test::RowName());

TEST(StoredText, Every1251ByteStringComesBackUnchanged) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') all += static_cast<char>(b);
    // Not valid UTF-8, so it is read as 1251; every byte maps back to itself.
    EXPECT_EQ(StoredText::toStored(StoredText::fromStored(all)), all);
}

TEST(StoredText, CutsAtTheFirstLineBreakBeforeChoosingTheCodePage) {
    // What remains is all 1251, so it is stored as 1251 and reads back exactly.
    EXPECT_EQ(StoredText::toStored("Привет\n日本"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(StoredText::toStored("a\r\nb"), "a");
    EXPECT_EQ(StoredText::toStored(std::string("a\0b", 3)), "a");
}

TEST(StoredText, InvalidUtf8IsStoredAsItIsAndReadAs1251) {
    EXPECT_EQ(StoredText::toStored("\xFF\xFE"), "\xFF\xFE");
    EXPECT_EQ(StoredText::fromStored("\xFF\xFE"), "яю");
}

}  // namespace
}  // namespace kvirlon
