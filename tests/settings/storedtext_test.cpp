#include "storedtext.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include "cp1251.h"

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
                      // 1251 bytes that also form UTF-8 outside 1251 stay 1251.
                      TextRow{"CyrillicTeNumero", "C:\\Т№5.bin",
                              "C:\\\xD2\xB9"
                              "5.bin"},
                      TextRow{"CyrillicVeYo", "D:\\ВЁ", "D:\\\xC2\xA8"},
                      TextRow{"CyrillicTeQuote", "Т‚", "\xD2\x82"},
                      // Texts with a character outside 1251 are stored marked, as UTF-8.
                      TextRow{"Cjk", "/data/日本語.txt", "*UTF-8*/data/日本語.txt"},
                      TextRow{"Emoji", "/tmp/😀", "*UTF-8*/tmp/😀"},
                      TextRow{"CyrillicWithCjk", "/дом/日本", "*UTF-8*/дом/日本"},
                      TextRow{"CyrillicWithEmoji", "C:\\Т№ 😀", "*UTF-8*C:\\Т№ 😀"},
                      TextRow{"LatinAccent", "/tmp/café", "*UTF-8*/tmp/café"},
                      // A plain text that begins with the mark is marked too.
                      TextRow{"PlainTextWithTheMark", "*UTF-8*/a", "*UTF-8**UTF-8*/a"},
                      TextRow{"CyrillicTextWithTheMark", "*UTF-8*Я", "*UTF-8**UTF-8*Я"},
                      TextRow{"MarkInTheMiddle", "/a*UTF-8*", "/a*UTF-8*"}),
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

// A file name in bytes that are not UTF-8 comes back byte for byte; the
// same bytes typed unmarked into the file are 1251 as ever.
TEST(StoredText, BytesThatAreNotUtf8AreStoredMarkedAndComeBackExactly) {
    EXPECT_EQ(StoredText::toStored("/tmp/\xFF\xFE.bin"),
              "*UTF-8*/tmp/\xED\xB3\xBF\xED\xB3\xBE.bin");
    EXPECT_EQ(StoredText::fromStored("*UTF-8*/tmp/\xED\xB3\xBF\xED\xB3\xBE.bin"),
              "/tmp/\xFF\xFE.bin");
    EXPECT_EQ(StoredText::fromStored(StoredText::toStored("/\xD1\x84\xFF")), "/\xD1\x84\xFF");
    EXPECT_EQ(StoredText::fromStored("\xFF\xFE"), "яю");
}

// Stored values that this program never writes, as a person might type them.
TEST(StoredText, UnmarkedUtf8IsReadAs1251AndAMarkWithoutUtf8Too) {
    EXPECT_EQ(StoredText::fromStored("/data/日本"), Cp1251::toUtf8("/data/日本"));
    EXPECT_EQ(StoredText::fromStored("*UTF-8*\xCF\xF0"), "*UTF-8*Пр");
    EXPECT_EQ(StoredText::fromStored("*UTF-8*"), "");
}

// Every two-byte 1251 text, stored plain, reads back as those two letters,
// whether or not the bytes also form UTF-8.
TEST(StoredText, EveryPairOfCyrillicLettersStaysCyrillic) {
    for (int a = 0xC0; a <= 0xFF; ++a)
        for (int b = 0x80; b <= 0xFF; ++b) {
            const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            const std::string text = Cp1251::toUtf8(bytes);
            ASSERT_EQ(StoredText::toStored(text), bytes) << a << ' ' << b;
            ASSERT_EQ(StoredText::fromStored(bytes), text) << a << ' ' << b;
        }
}

}  // namespace
}  // namespace kvirlon
