/*
 * Checks the ProfileFile reader and writer of INI-style files against real files in a temporary
 * folder. Parameterized tables drive readString with file contents and expected values, and
 * writeString with before and after contents. Each row writes its file with writeFile, calls one
 * method on a fresh ProfileFile, and compares the result, or the bytes read back with readFile.
 * Further tests cover entries that cannot be read or are not regular files, run through helpers
 * that switch to an ordinary user or a child process. They also cover write failures, which must
 * leave the old file as it was, and files that begin with a UTF-8 or UTF-16LE byte-order mark.
 */
#include "profilefile.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <sys/stat.h>
#include <filesystem>

#include "ordinaryuser.h"
#include "settingsfacts.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// No test file holds this text as a value, so a result equal to it shows the key was not found.
// That keeps it apart from an empty value that was found.
constexpr const char* kDefault = "<default>";

// ---- Reading -------------------------------------------------------------

struct ReadRow {
    const char* name;
    // Lets gtest print the row's name instead of dumping its raw bytes when a row fails.
    friend void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }
    // Written to t.ini byte for byte, line ends included exactly as given, so each row picks its
    // own line end style.
    std::string content;
    const char* section;
    const char* key;
    // Equals kDefault in the rows where the key must not be found.
    std::string expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadRow> {};

// Each row gets its own TempDir, so a file written by one row never reaches another.
TEST_P(ProfileRead, FindsTheValue) {
    const ReadRow& row = GetParam();
    TempDir dir;
    writeFile(dir.file("t.ini"), row.content);
    // A ProfileFile is built just for this call and nothing is written first, so the result can
    // only come from parsing row.content.
    EXPECT_EQ(ProfileFile(dir.file("t.ini")).readString(row.section, row.key, kDefault),
              row.expected);
}

// The rows pin down the parse rules. Blanks and tabs are cut around names and values, but inner
// blanks stay ("/tmp/a  b"). Names match regardless of letter case. Only a matched pair of quotes
// is stripped. '=' and ';' after the first '=' belong to the value. Text after ']' is ignored. A
// header without ']' opens no section. Lines before any header, or without '=', never match. Of
// repeated keys, the first wins. Bytes are returned unconverted.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileRead,
    ::testing::Values(
        ReadRow{"WindowsStyleCrLf",
                "; written by hand\r\n\r\n[FILES]\r\nFile1=C:\\data\\a.bin\r\nFile2=b\r\n", "FILES",
                "File1", "C:\\data\\a.bin"},
        ReadRow{"LfLineEnds", "[ANY]\nYesASCII=0\nYesHEX=1\n", "ANY", "YesHEX", "1"},
        ReadRow{"CrLineEnds", "[ANY]\rYesASCII=0\rYesHEX=1\r", "ANY", "YesHEX", "1"},
        ReadRow{"LastLineWithoutLineEnd", "[ANY]\r\nYesBIN=0", "ANY", "YesBIN", "0"},
        ReadRow{"BlanksAroundEqualsAndAtEnds", "  [FILES]  \r\n \t File1 \t=  /tmp/a  b \t \r\n",
                "FILES", "File1", "/tmp/a  b"},
        ReadRow{"BlanksInsideBracketsAndTextAfter", "[ ANY1 ] ; options\r\nYesDISP=0\r\n", "ANY1",
                "YesDISP", "0"},
        ReadRow{"NamesIgnoreLetterCase", "[files]\r\nFILE1=x\r\n", "FILES", "File1", "x"},
        ReadRow{"EmptyValueIsNotTheDefault", "[FILES]\r\nFile1=\r\n", "FILES", "File1", ""},
        ReadRow{"ValueKeepsEqualsAndSemicolon", "[FILES]\r\nFile1=a=b;c\r\n", "FILES", "File1",
                "a=b;c"},
        ReadRow{"DoubleQuotesStripped", "[FILES]\r\nFile1=\" padded \"\r\n", "FILES", "File1",
                " padded "},
        ReadRow{"SingleQuotesStripped", "[FILES]\r\nFile1='x'\r\n", "FILES", "File1", "x"},
        ReadRow{"UnpairedQuoteKept", "[FILES]\r\nFile1=\"x\r\n", "FILES", "File1", "\"x"},
        ReadRow{"BytesKeptAsTheyAre", "[FILES]\r\nFile1=\xCF\xF3\xF2\x98\r\n", "FILES", "File1",
                "\xCF\xF3\xF2\x98"},
        ReadRow{"CommentedKeyIsMissing", "[ANY]\r\n;YesASCII=0\r\n", "ANY", "YesASCII", kDefault},
        ReadRow{"LineWithoutEqualsIsMissing", "[ANY]\r\nYesASCII\r\n", "ANY", "YesASCII", kDefault},
        ReadRow{"KeyOfAnotherSection", "[ANY]\r\nFile1=x\r\n[FILES]\r\nFile2=y\r\n", "FILES",
                "File1", kDefault},
        ReadRow{"SectionEndsAtNextHeader", "[FILES]\r\n[ANY]\r\nFile1=x\r\n", "FILES", "File1",
                kDefault},
        ReadRow{"KeyBeforeAnySection", "File1=x\r\n[FILES]\r\n", "FILES", "File1", kDefault},
        ReadRow{"HeaderWithoutBracketIsNoSection", "[FILES\r\nFile1=x\r\n", "FILES", "File1",
                kDefault},
        ReadRow{"MissingSection", "[ANY]\r\nYesHEX=0\r\n", "ANY1", "YesHEX", kDefault},
        ReadRow{"FirstOfRepeatedKeys", "[FILES]\r\nFile1=a\r\nfile1=b\r\n", "FILES", "File1", "a"},
        ReadRow{"EmptyFile", "", "FILES", "File1", kDefault}),
    test::RowName());

// None of these calls may throw. A missing file, a path through a missing folder, a folder named
// like the file, and a section name containing ']' all give the default.
TEST(ProfileReadUnavailable, GivesTheDefaultAndNeverFails) {
    TempDir dir;
    // A folder standing where the file would be, so opening it as a file fails.
    std::filesystem::create_directory(dir.file("folder.ini"));
    EXPECT_EQ(ProfileFile(dir.file("missing.ini")).readString("FILES", "File1", kDefault),
              kDefault);
    EXPECT_EQ(ProfileFile(dir.file("nodir/x.ini")).readString("FILES", "File1", kDefault),
              kDefault);
    EXPECT_EQ(ProfileFile(dir.file("folder.ini")).readString("FILES", "File1", kDefault), kDefault);
    writeFile(dir.file("t.ini"), "[A]\r\nk=v\r\n");
    // "A]" must not match the header "[A]", even though the file has that section and key.
    EXPECT_EQ(ProfileFile(dir.file("t.ini")).readString("A]", "k", kDefault), kDefault);
}

TEST(ProfileReadUnavailable, UnreadableFileGivesTheDefault) {
    TempDir dir;
    writeFile(dir.file("t.ini"), "[FILES]\r\nFile1=x\r\n");
    // Mode 0200 leaves only the owner's write bit, so opening for reading fails for anyone but
    // root. For that reason the read runs as an ordinary user.
    ASSERT_EQ(::chmod(dir.file("t.ini").c_str(), 0200), 0);
    test::giveToOrdinaryUser(dir.path());
    const test::OrdinaryRun run = test::asOrdinaryUser(
        [&] { return ProfileFile(dir.file("t.ini")).readString("FILES", "File1", kDefault); });
    // A nonzero euid proves the lambda ran without root, which could have read the file despite
    // its mode.
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, kDefault);
}

// Only the default loses its trailing spaces and tabs. Leading ones stay, so "  a b  " gives "  a
// b", and an all-blank default becomes empty. The same cut applies when the file is missing
// (none.ini).
TEST(ProfileReadDefault, LosesItsTrailingBlanksOnly) {
    TempDir dir;
    writeFile(dir.file("t.ini"), "[A]\r\nk=1\r\n");
    const ProfileFile ini(dir.file("t.ini"));
    EXPECT_EQ(ini.readString("A", "missing", "1 \t "), "1");
    EXPECT_EQ(ini.readString("A", "missing", "  a b  "), "  a b");
    EXPECT_EQ(ini.readString("A", "missing", " \t"), "");
    EXPECT_EQ(ProfileFile(dir.file("none.ini")).readString("A", "k", "x "), "x");
    // A value found in the file is not the default: its quotes keep blanks.
    writeFile(dir.file("q.ini"), "[A]\r\nk=\"v \"\r\n");
    // A value found in the file is not cut: the quoted "v " keeps its blank, while the default "d
    // " would have become "d".
    EXPECT_EQ(ProfileFile(dir.file("q.ini")).readString("A", "k", "d "), "v ");
}

// ---- Writing -------------------------------------------------------------

TEST(ProfileWrite, CreatesTheFileWithSectionsInOrderAndCrLf) {
    // Each call writes to disk at once, starting from a file that does not exist. FileRes, written
    // after ANY was created, still lands at the end of FILES. New sections follow in the order
    // they were first written, and every line ends in CR LF.
    TempDir dir;
    ProfileFile ini(dir.file("new.ini"));
    ini.writeString("FILES", "File1", "a");
    ini.writeString("FILES", "File2", "b");
    ini.writeString("ANY", "YesASCII", "1");
    ini.writeString("FILES", "FileRes", "c");
    ini.writeString("ANY1", "YesDISP", "0");
    EXPECT_EQ(readFile(dir.file("new.ini")),
              "[FILES]\r\nFile1=a\r\nFile2=b\r\nFileRes=c\r\n[ANY]\r\nYesASCII=1\r\n[ANY1]"
              "\r\nYesDISP=0\r\n");
}

// A file before and after one writeString call. The byte-order-mark edit table below reuses it.
struct EditRow {
    const char* name;
    friend void PrintTo(const EditRow& row, std::ostream* os) { *os << row.name; }
    std::string before;
    const char* section;
    const char* key;
    std::string value;
    std::string after;
};

class ProfileEdit : public ::testing::TestWithParam<EditRow> {};

// The whole file is compared, so any change outside the written key's line fails the row.
TEST_P(ProfileEdit, ChangesOnlyItsOwnLine) {
    const EditRow& row = GetParam();
    TempDir dir;
    writeFile(dir.file("t.ini"), row.before);
    ProfileFile(dir.file("t.ini")).writeString(row.section, row.key, row.value);
    EXPECT_EQ(readFile(dir.file("t.ini")), row.after);
}

// These rows pin down how edits are made. A found key has only the text after '=' replaced; its
// spelling, its blanks before '=', and its own line end stay. A new key goes after the section's
// last non-blank line, before blank lines, with CR LF. A missing last line end is added first. A
// new section goes at the end of the file. Values with blanks at their ends or with quotes are
// wrapped in double quotes. A value is cut at its first CR, LF or NUL: "a\r\n[ANY]\r\nYesASCII=0"
// stores only "a", and YesASCII stays 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileEdit,
    ::testing::Values(
        EditRow{"ReplacesValueKeepingOtherLinesAndLineEnds", "; c\n\n[FILES]\nFile1=old\rFile2=x\n",
                "FILES", "File1", "new", "; c\n\n[FILES]\nFile1=new\rFile2=x\n"},
        EditRow{"ReplacesAfterEqualsKeepingKeySpelling", "[files]\r\n  file1 = old value \r\n",
                "FILES", "File1", "new", "[files]\r\n  file1 =new\r\n"},
        EditRow{"ReplacesOnlyTheFirstOfRepeatedKeys", "[A]\r\nk=1\r\nk=2\r\n", "A", "K", "3",
                "[A]\r\nk=3\r\nk=2\r\n"},
        EditRow{"ReplacesInLastLineWithoutLineEnd", "[A]\r\nk=1", "A", "k", "22", "[A]\r\nk=22"},
        EditRow{"AppendsKeyAtEndOfSectionBeforeBlankLines",
                "[FILES]\r\nFile1=a\r\n; note\r\n\r\n[ANY]\r\nYesHEX=1\r\n", "FILES", "File2", "b",
                "[FILES]\r\nFile1=a\r\n; note\r\nFile2=b\r\n\r\n[ANY]\r\nYesHEX=1\r\n"},
        EditRow{"AppendsKeyToEmptySection", "[FILES]\n[ANY]\n", "FILES", "File1", "x",
                "[FILES]\nFile1=x\r\n[ANY]\n"},
        EditRow{"AppendsKeyAfterLastLineWithoutLineEnd", "[FILES]\nFile1=a", "FILES", "File2", "b",
                "[FILES]\nFile1=a\r\nFile2=b\r\n"},
        EditRow{"AppendsSectionAtEndOfFile", "[FILES]\rFile1=a\r", "ANY", "YesHEX", "0",
                "[FILES]\rFile1=a\r[ANY]\r\nYesHEX=0\r\n"},
        EditRow{"AppendsSectionAfterLastLineWithoutLineEnd", "; only a comment", "ANY", "YesHEX",
                "0", "; only a comment\r\n[ANY]\r\nYesHEX=0\r\n"},
        EditRow{"WritesEmptyValue", "[FILES]\r\nFile1=x\r\n", "FILES", "File1", "",
                "[FILES]\r\nFile1=\r\n"},
        EditRow{"QuotesValueWithBlanksAtEnds", "", "FILES", "File1", " a b ",
                "[FILES]\r\nFile1=\" a b \"\r\n"},
        EditRow{"QuotesValueInQuotes", "", "FILES", "File1", "'q'", "[FILES]\r\nFile1=\"'q'\"\r\n"},
        EditRow{"CutsValueAtLineBreak", "[ANY]\r\nYesASCII=1\r\n", "FILES", "File1",
                "a\r\n[ANY]\r\nYesASCII=0", "[ANY]\r\nYesASCII=1\r\n[FILES]\r\nFile1=a\r\n"},
        EditRow{"CutsValueAtBareCr", "", "FILES", "File1", "a\rb=c", "[FILES]\r\nFile1=a\r\n"},
        EditRow{"CutsValueAtNul", "", "FILES", "File1", std::string("a\0b", 3),
                "[FILES]\r\nFile1=a\r\n"}),
    test::RowName());

// Each parameter is a value the file syntax could mistake for something else: empty, blanks at the
// ends, lone or paired quotes, '=', ';', header-like text, and high bytes.
class ProfileRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(ProfileRoundTrip, ReadsBackWhatWasWritten) {
    TempDir dir;
    ProfileFile ini(dir.file("t.ini"));
    // Writing "first" beforehand makes the second write a replacement of an existing line, not a
    // fresh append.
    ini.writeString("FILES", "File1", "first");
    ini.writeString("FILES", "File1", GetParam());
    // File2, written after the replacement, shows that the replaced line neither swallowed its
    // neighbour nor broke the section.
    ini.writeString("FILES", "File2", "next");
    // The same object reads back after three writes, so readString must see the file as it is now
    // on disk.
    EXPECT_EQ(ini.readString("FILES", "File1", kDefault), GetParam());
    EXPECT_EQ(ini.readString("FILES", "File2", kDefault), "next");
}

INSTANTIATE_TEST_SUITE_P(Values, ProfileRoundTrip,
                         ::testing::Values("", "/home/user/data.bin", "  both ends  ", "\tx",
                                           "\"q\"", "'", "\"", "\"\"", "a=b", ";x", "[ANY]",
                                           "C:\\Program Files\\a b.exe", "\xCF\xF3\xF2\x98\xFF",
                                           "\xE6\x97\xA5\xE6\x9C\xAC"));

// Writing through a symlink must change the target's content, keep the target's 0640 mode, and
// leave the link itself a link.
TEST(ProfileWrite, KeepsPermissionsAndFollowsLinks) {
    TempDir dir;
    writeFile(dir.file("real.ini"), "[A]\r\nk=1\r\n");
    ::chmod(dir.file("real.ini").c_str(), 0640);
    std::filesystem::create_symlink("real.ini", dir.file("link.ini"));
    ProfileFile(dir.file("link.ini")).writeString("A", "k", "2");

    // The folder must hold exactly real.ini and link.ini afterwards, so the link was not replaced
    // by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(readFile(dir.file("real.ini")), "[A]\r\nk=2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("real.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Each invalid name must throw std::invalid_argument before anything is written. Invalid sections
// are empty, contain ']' or a line break, or have a blank at either end. Invalid keys are empty,
// contain '=' or a line break, start with '[' or ';', or end in a blank. The file is compared byte
// for byte afterwards.
TEST(ProfileWrite, RefusesInvalidNamesWithoutTouchingTheFile) {
    TempDir dir;
    const std::string before = "[A]\r\nk=1\r\n";
    writeFile(dir.file("t.ini"), before);
    ProfileFile ini(dir.file("t.ini"));
    for (const char* section : {"", "A]", "A\r\nB", " A", "A\t"})
        EXPECT_THROW(ini.writeString(section, "k", "v"), std::invalid_argument) << section;
    for (const char* key : {"", "k=1", "k\nj", "[k", ";k", "k "})
        EXPECT_THROW(ini.writeString("A", key, "v"), std::invalid_argument) << key;
    EXPECT_EQ(readFile(dir.file("t.ini")), before);
}

// Entries that are not regular files: reading gives the default and writing
// fails, and neither waits for a FIFO that nobody writes or reads.
struct OddEntryRow {
    const char* name;
    friend void PrintTo(const OddEntryRow& row, std::ostream* os) { *os << row.name; }
    // A plain function pointer, so the rows can use lambdas without captures.
    std::string (*prepare)(const TempDir& dir);  // returns the path
};

class ProfileOddEntry : public ::testing::TestWithParam<OddEntryRow> {};

// Both calls must finish: the read as if the file were missing, the write with an error. A value
// read back or a successful write fails the row.
TEST_P(ProfileOddEntry, ReadsAsMissingAndRefusesWritesWithoutBlocking) {
    TempDir dir;
    const std::string path = GetParam().prepare(dir);
    // As an ordinary user who could write in the folder, so that only the
    // kind of entry can stop the write (and /dev is safe from a bad one).
    ::chmod(dir.path().c_str(), 0777);
    // The checks run in a child process as an ordinary user with a 10-second limit. The child
    // reports back a string, and an empty string means every check passed.
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            ProfileFile ini(path);
            if (ini.readString("FILES", "File1", kDefault) != kDefault) return "read a value";
            try {
                ini.writeString("FILES", "File1", "x");
                return "wrote";
            } catch (const SettingsError& e) {
                // The error must be UnableToWrite and carry the exact path given. Any other error
                // returns its facts so that the test output shows them.
                if (e.failure() != SettingsError::Failure::UnableToWrite || e.path() != path)
                    return std::string("error text: ") + test::factsOf(e);
            }
            // Reached only after a matching SettingsError. Every other outcome returns non-empty
            // text and fails the EXPECT_EQ below.
            return "";
        },
        {.ordinaryUser = true, .timeoutSeconds = 10});
    EXPECT_EQ(outcome, "");
    struct stat st {};
    // lstat looks at the entry itself without following a link. A regular file here would mean the
    // write replaced the FIFO, link or folder.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode));
}

// A link to a FIFO checks that following the link still leads to a refusal. /dev/null checks a
// device the test cannot harm.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileOddEntry,
    ::testing::Values(OddEntryRow{"Fifo",
                                  [](const TempDir& d) {
                                      // Throwing on failure makes a broken setup show up as an
                                      // error instead of as a row that passes.
                                      if (::mkfifo(d.file("lurven.ini").c_str(), 0666) != 0)
                                          throw std::runtime_error("mkfifo");
                                      return d.file("lurven.ini");
                                  }},
                      OddEntryRow{"LinkToAFifo",
                                  [](const TempDir& d) {
                                      if (::mkfifo(d.file("pipe").c_str(), 0666) != 0)
                                          throw std::runtime_error("mkfifo");
                                      std::filesystem::create_symlink("pipe", d.file("lurven.ini"));
                                      return d.file("lurven.ini");
                                  }},
                      OddEntryRow{"Device",
                                  [](const TempDir&) { return std::string("/dev/null"); }},
                      OddEntryRow{"Folder",
                                  [](const TempDir& d) {
                                      std::filesystem::create_directory(d.file("lurven.ini"));
                                      return d.file("lurven.ini");
                                  }}),
    test::RowName());

// ---- Files with a byte-order mark ---------------------------------------

std::string utf16le(std::u16string_view text) {
    // Starts with the FF FE mark, then writes each char16_t unit low byte first: '[' (0x005B)
    // becomes 0x5B 0x00. A character outside the BMP is already two surrogate units in a u""
    // literal and is written as both.
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

struct BomReadRow {
    const char* name;
    friend void PrintTo(const BomReadRow& row, std::ostream* os) { *os << row.name; }
    std::string content;
    const char* section;
    const char* key;
    std::string expected;  // 1251 bytes
};

class ProfileBomRead : public ::testing::TestWithParam<BomReadRow> {};

// The content is written raw, mark included, so the reader must find the mark at the very start of
// the file.
TEST_P(ProfileBomRead, ReadsPastTheMark) {
    const BomReadRow& row = GetParam();
    TempDir dir;
    writeFile(dir.file("t.ini"), row.content);
    EXPECT_EQ(ProfileFile(dir.file("t.ini")).readString(row.section, row.key, kDefault),
              row.expected);
}

// The rows expect text after a mark to be converted to 1251 bytes, with section and key names
// matched in 1251 too. A character 1251 lacks becomes '?', and so does a broken UTF-8 sequence
// ("a\xE6z" gives "a?z"). A surrogate pair gives a single '?'. A mark after a leading blank is no
// mark, so the first line is no header and the key is missing.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileBomRead,
    ::testing::Values(BomReadRow{"Utf8FirstSection", "\xEF\xBB\xBF[FILES]\r\nFile1=/a\r\n", "FILES",
                                 "File1", "/a"},
                      BomReadRow{"Utf8CyrillicValueIn1251",
                                 "\xEF\xBB\xBF[FILES]\r\nFile1=C:\\Т№\r\n", "FILES", "File1",
                                 "C:\\\xD2\xB9"},
                      BomReadRow{"Utf8CharacterOutside1251", "\xEF\xBB\xBF[FILES]\r\nFile1=/日\r\n",
                                 "FILES", "File1", "/?"},
                      BomReadRow{"Utf8BrokenSequence", "\xEF\xBB\xBF[FILES]\r\nFile1=a\xE6z\r\n",
                                 "FILES", "File1", "a?z"},
                      BomReadRow{"Utf16FirstSection", utf16le(u"[FILES]\r\nFile1=/a\r\n"), "FILES",
                                 "File1", "/a"},
                      BomReadRow{"Utf16Cyrillic", utf16le(u"[FILES]\nFile1=D:\\ВЁ\n"), "FILES",
                                 "File1", "D:\\\xC2\xA8"},
                      BomReadRow{"Utf16OutsideBmp", utf16le(u"[FILES]\r\nFile1=/😀x\r\n"), "FILES",
                                 "File1", "/?x"},
                      BomReadRow{"Utf16CyrillicNames", utf16le(u"[Раздел]\r\nКлюч=1\r\n"),
                                 "\xD0\xE0\xE7\xE4\xE5\xEB", "\xCA\xEB\xFE\xF7", "1"},
                      BomReadRow{"Utf16MissingKey", utf16le(u"[FILES]\r\nFile2=/b\r\n"), "FILES",
                                 "File1", kDefault},
                      // A mark in the middle of the file is no mark.
                      BomReadRow{"Utf8MarkAfterTheStart", " \xEF\xBB\xBF[FILES]\r\nFile1=/a\r\n",
                                 "FILES", "File1", kDefault}),
    test::RowName());

class ProfileBomEdit : public ::testing::TestWithParam<EditRow> {};

// Reading back through the same object checks that the stored form converts back to exactly the
// 1251 bytes that were written.
TEST_P(ProfileBomEdit, KeepsTheFormAndEveryOtherLine) {
    const EditRow& row = GetParam();
    TempDir dir;
    writeFile(dir.file("t.ini"), row.before);
    ProfileFile ini(dir.file("t.ini"));
    ini.writeString(row.section, row.key, row.value);
    EXPECT_EQ(readFile(dir.file("t.ini")), row.after);
    EXPECT_EQ(ini.readString(row.section, row.key, kDefault), row.value);
}

// In a marked file the mark and the file's form stay. The new value is converted into that form.
// Every other line keeps its bytes, including characters outside 1251, a lone surrogate and an odd
// final byte. A file holding only the mark gets the new section right after it. In the last row
// the first byte is stored as U+FFFD and the second as a Cyrillic letter, and the read-back check
// needs both bytes to come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileBomEdit,
    ::testing::Values(
        EditRow{"Utf8ReplacesTheFirstSectionsKey", "\xEF\xBB\xBF[FILES]\r\nFile1=/old\r\n", "FILES",
                "File1", "/new", "\xEF\xBB\xBF[FILES]\r\nFile1=/new\r\n"},
        EditRow{"Utf8WritesCyrillicAsUtf8", "\xEF\xBB\xBF[FILES]\r\nFile1=/old\r\n; 日本\r\n",
                "FILES", "File2", "\xCF\xF0\xE8",
                "\xEF\xBB\xBF[FILES]\r\nFile1=/old\r\n; 日本\r\nFile2=При\r\n"},
        EditRow{"Utf8AddsASection", "\xEF\xBB\xBF[FILES]\r\nFile1=/a\r\n", "ANY", "YesHEX", "0",
                "\xEF\xBB\xBF[FILES]\r\nFile1=/a\r\n[ANY]\r\nYesHEX=0\r\n"},
        EditRow{"Utf8MarkOnly", "\xEF\xBB\xBF", "ANY", "YesHEX", "1",
                "\xEF\xBB\xBF[ANY]\r\nYesHEX=1\r\n"},
        EditRow{"Utf16ReplacesAValue", utf16le(u"[FILES]\r\nFile1=/old\r\n[ANY]\r\nYesHEX=1\r\n"),
                "FILES", "File1", "/\xC2\xA8",
                utf16le(u"[FILES]\r\nFile1=/ВЁ\r\n[ANY]\r\nYesHEX=1\r\n")},
        EditRow{"Utf16KeepsOtherLinesOutside1251", utf16le(u"; 日本 😀\n[FILES]\nFile1=/日\n"),
                "FILES", "File2", "/b", utf16le(u"; 日本 😀\n[FILES]\nFile1=/日\nFile2=/b\r\n")},
        EditRow{"Utf16KeepsALoneSurrogate", utf16le(u"; \xD800!\r\n[A]\r\nk=1\r\n"), "A", "k", "2",
                utf16le(u"; \xD800!\r\n[A]\r\nk=2\r\n")},
        EditRow{"Utf16KeepsAnOddLastByte", utf16le(u"[A]\r\nk=1\r\n") + "\x01", "A", "k", "2",
                utf16le(u"[A]\r\nk=2\r\n") + "\x01"},
        EditRow{"Utf16Byte98ComesBack", utf16le(u"[A]\r\n"), "A", "k", "\x98\xFF",
                utf16le(u"[A]\r\nk=\xFFFDя\r\n")}),
    test::RowName());

// ---- Write failures ------------------------------------------------------

// Sets up a place where the file cannot be written; returns the file's path.
struct FailRow {
    const char* name;
    friend void PrintTo(const FailRow& row, std::ostream* os) { *os << row.name; }
    // Builds the failing setup inside the given TempDir and returns the path handed to
    // ProfileFile.
    std::string (*prepare)(const TempDir& dir);
};

// Every row writes as an ordinary user: root would write through the
// protected ones.
class ProfileWriteFailure : public ::testing::TestWithParam<FailRow> {};

// The state of the path is recorded before the run. The file must not be created where none
// existed and must keep its bytes where one did. factsOf is compared with "UnableToWrite " plus
// the path, which checks the failure kind and the path together.
TEST_P(ProfileWriteFailure, ReportsThePathAndKeepsTheOldFile) {
    const FailRow& row = GetParam();
    TempDir dir;
    const std::string path = row.prepare(dir);
    const bool existed = std::filesystem::exists(path);
    // A folder at the path has no content to compare, so before stays empty and no read is
    // compared afterwards.
    const std::string before =
        existed && std::filesystem::is_regular_file(path) ? readFile(path) : "";
    // The whole TempDir passes to the ordinary user the next call switches to.
    test::giveToOrdinaryUser(dir.path());
    const test::OrdinaryRun run = test::asOrdinaryUser([&] {
        try {
            ProfileFile(path).writeString("FILES", "File1", "x");
            return std::string("no error");
        } catch (const SettingsError& e) {
            return test::factsOf(e);
        }
    });
    // A nonzero euid proves the write ran without root, which could have written through the
    // protected rows.
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, "UnableToWrite " + path);
    EXPECT_EQ(std::filesystem::exists(path), existed);
    if (existed && std::filesystem::is_regular_file(path)) {
        EXPECT_EQ(readFile(path), before);
    }
}

// The rows are: a missing folder, a plain file where the folder should be, a folder at the path, a
// link to nowhere, a folder without write permission, and a read-only file.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProfileWriteFailure,
    ::testing::Values(FailRow{"FolderMissing",
                              [](const TempDir& d) { return d.file("gone/lurven.ini"); }},
                      FailRow{"FolderIsAFile",
                              [](const TempDir& d) {
                                  writeFile(d.file("plain"), "x");
                                  return d.file("plain/lurven.ini");
                              }},
                      FailRow{"PathIsAFolder",
                              [](const TempDir& d) {
                                  std::filesystem::create_directory(d.file("lurven.ini"));
                                  return d.file("lurven.ini");
                              }},
                      FailRow{"LinkToNowhere",
                              [](const TempDir& d) {
                                  // exists() follows the link, so existed is false. It must still
                                  // be false afterwards: the write may not create the link's
                                  // missing target.
                                  std::filesystem::create_symlink("gone/x.ini",
                                                                  d.file("lurven.ini"));
                                  return d.file("lurven.ini");
                              }},
                      FailRow{"FolderWriteProtected",
                              [](const TempDir& d) {
                                  // After the file is written, the folder loses its write bits,
                                  // while the file keeps its own mode.
                                  std::filesystem::create_directory(d.file("ro"));
                                  writeFile(d.file("ro/lurven.ini"), "[FILES]\r\nFile1=old\r\n");
                                  ::chmod(d.file("ro").c_str(), 0500);
                                  return d.file("ro/lurven.ini");
                              }},
                      FailRow{"FileWriteProtected",
                              [](const TempDir& d) {
                                  writeFile(d.file("lurven.ini"), "[FILES]\r\nFile1=old\r\n");
                                  ::chmod(d.file("lurven.ini").c_str(), 0444);
                                  return d.file("lurven.ini");
                              }}),
    test::RowName());

}  // namespace
}  // namespace kvirlon
