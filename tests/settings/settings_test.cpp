/*
 * Tests LoadSettings and SaveSettings, which move a SettingsState between three files in one
 * folder: lurven.ini for paths and check boxes, and Files1.ini and Files2.ini for history, one
 * item per CR LF line. LoadSettings returns a SettingsSession that lists the failures it met and
 * which files to keep. Passing that session to SaveSettings lets the save leave unreadable or odd
 * files alone and take in changes other programs made in the meantime. The cases cover a first
 * start, round trips in 1251 or the *UTF-8* marked form, byte-order marks, the fifty-item cap on
 * lists, write failures and symbolic links.
 */
#include "settings.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "ordinaryuser.h"
#include "settingsfacts.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Items = std::vector<std::string>;

// Counts from zero: numbered("/f", 3) gives /f0, /f1, /f2.
Items numbered(const std::string& prefix, int count) {
    Items items;
    for (int i = 0; i < count; ++i) items.push_back(prefix + std::to_string(i));
    return items;
}

// Every item ends in CR LF, the last one too, and an empty list gives "".
std::string crlfLines(const Items& items) {
    std::string text;
    for (const std::string& item : items) text += item + "\r\n";
    return text;
}

// A state unlike the defaults in every field, to see which fields a step set.
std::string describe(const SettingsState& s) {
    // Joins the three paths, the six flags as 0/1 digits, and both lists with ';' after each item,
    // so a failure message shows every field.
    std::string text = s.file1 + "|" + s.file2 + "|" + s.report + "|";
    for (bool b : {s.ascii, s.hex, s.dec, s.bin, s.toPane, s.to866}) text += b ? '1' : '0';
    for (const Items* list : {&s.history1, &s.history2}) {
        text += "|";
        for (const std::string& item : *list) text += item + ";";
    }
    return text;
}

SettingsState sentinel() {
    SettingsState s;
    // Every field differs from what any load gives, the flags included, since their defaults are
    // ticked. A field a step did not set therefore still reads "untouched".
    s.file1 = s.file2 = s.report = "untouched";
    s.ascii = s.hex = s.dec = s.bin = s.toPane = s.to866 = false;
    s.history1 = s.history2 = {"untouched"};
    return s;
}

// With no files in the folder, the load leaves the defaults. The save writes every key in a fixed
// order, each box as 1, and creates both list files empty.
TEST(SettingsFirstStart, LoadGivesDefaultsAndSaveCreatesAllThreeFiles) {
    TempDir dir;
    SettingsState state;
    LoadSettings(dir.path(), state);
    EXPECT_EQ(state, SettingsState{});

    SaveSettings(dir.path(), state);
    EXPECT_EQ(readFile(dir.file("lurven.ini")),
              "[FILES]\r\nFile1=\r\nFile2=\r\nFileRes=\r\n"
              "[ANY]\r\nYesASCII=1\r\nYesHEX=1\r\nYesDEC=1\r\nYesBIN=1\r\n"
              "[ANY1]\r\nYesDISP=1\r\nYesWINCyr=1\r\n");
    EXPECT_EQ(readFile(dir.file("Files1.ini")), "");
    EXPECT_EQ(readFile(dir.file("Files2.ini")), "");
}

// file1 has blanks at its ends, so it is stored quoted. A path 1251 can hold is stored in 1251,
// and file2 is stored with the *UTF-8* prefix. History items are stored each in its own form; the
// empty item and the repeated one stay as they are.
TEST(SettingsRoundTrip, EveryFieldComesBack) {
    TempDir dir;
    SettingsState saved;
    saved.file1 = "  /home/u/Привет.bin ";
    saved.file2 = "/data/日本語 😀.bin";
    saved.report = "/tmp/report.txt";
    saved.ascii = false;
    saved.dec = false;
    saved.toPane = false;
    saved.history1 = {"/home/u/Привет.bin", "", "/data/日本語.bin", "/home/u/Привет.bin"};
    saved.history2 = {"/b"};
    SettingsState copy = saved;
    SaveSettings(dir.path(), copy);

    SettingsState loaded;
    // A trailing slash on the folder must not change which files are read.
    LoadSettings(dir.path() + "/", loaded);
    EXPECT_EQ(loaded, saved);
    // 1251 on disk where 1251 can hold the text, UTF-8 where it cannot.
    const std::string ini = readFile(dir.file("lurven.ini"));
    EXPECT_NE(ini.find("File1=\"  /home/u/\xCF\xF0\xE8\xE2\xE5\xF2.bin \"\r\n"), std::string::npos)
        << ini;
    EXPECT_NE(ini.find("File2=*UTF-8*/data/日本語 😀.bin\r\n"), std::string::npos) << ini;
    EXPECT_EQ(readFile(dir.file("Files1.ini")),
              "/home/u/\xCF\xF0\xE8\xE2\xE5\xF2.bin\r\n\r\n*UTF-8*/data/日本語.bin\r\n/home/u/"
              "\xCF\xF0\xE8\xE2\xE5\xF2.bin\r\n");
}

// The second save writes fewer list items (1 instead of 5) and a changed box. A load equal to
// second shows no old line survived.
TEST(SettingsRoundTrip, SavingOverAnOlderFileReplacesEveryValue) {
    TempDir dir;
    SettingsState first;
    first.file1 = "/old";
    first.history1 = numbered("/old", 5);
    SaveSettings(dir.path(), first);
    SettingsState second;
    second.file1 = "/new";
    second.hex = false;
    second.history1 = {"/new"};
    SettingsState copy = second;
    SaveSettings(dir.path(), copy);

    SettingsState loaded;
    LoadSettings(dir.path(), loaded);
    EXPECT_EQ(loaded, second);
}

// A settings file written by hand, the way the Windows profile functions
// and people write them, in three line end styles.
class SettingsHandWritten : public ::testing::TestWithParam<const char*> {};

// Names in any letter case, blanks around '=', an empty value, a word and a commented-out key all
// leave a box ticked; only 0 clears one. The text's last line has no line end.
TEST_P(SettingsHandWritten, Loads) {
    std::string text =
        "; Kvirlon settings\r\n"
        "\r\n"
        "[files]\r\n"
        "file1 = C:\\Data\\\xCF\xF0\xE8\xE2\xE5\xF2.bin\r\n"
        "FILE2=  /b  \r\n"
        "\r\n"
        "[ANY]\r\n"
        "YesASCII = 0\r\n"
        "YesHEX=\r\n"
        "YesDEC=yes\r\n"
        "; YesBIN=0\r\n"
        "[Any1]\r\n"
        "yesdisp=0\r\n"
        "YesWINCyr=1";
    std::string converted;
    // Replaces each CR LF pair with the parameter, and ++i skips the pair's LF. With "\n" as the
    // parameter, "a\r\nb" becomes "a\nb".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            converted += GetParam();
            ++i;
        } else {
            converted += text[i];
        }
    }
    TempDir dir;
    writeFile(dir.file("lurven.ini"), converted);

    SettingsState state;
    LoadSettings(dir.path(), state);
    SettingsState expected;
    // The file holds 1251 bytes and the expected value is UTF-8, so the load must convert.
    expected.file1 = "C:\\Data\\Привет.bin";
    expected.file2 = "/b";
    expected.ascii = false;   // 0
    expected.toPane = false;  // 0; HEX empty, DEC a word, BIN commented out: ticked
    EXPECT_EQ(state, expected);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, SettingsHandWritten, ::testing::Values("\r\n", "\n", "\r"),
                         [](const auto& info) {
                             return std::string(info.param) == "\r\n" ? "CrLf"
                                    : std::string(info.param) == "\n" ? "Lf"
                                                                      : "Cr";
                         });

struct CheckRow {
    const char* name;
    friend void PrintTo(const CheckRow& row, std::ostream* os) { *os << row.name; }
    std::string value;  // as it stands after '=' in the file
    bool ticked;
};

class SettingsCheckValue : public ::testing::TestWithParam<CheckRow> {};

// Starting bin at the opposite of the expected value makes the load set it either way.
TEST_P(SettingsCheckValue, IsAWholeNumberOrTheDefault) {
    TempDir dir;
    writeFile(dir.file("lurven.ini"), "[ANY]\r\nYesBIN=" + GetParam().value + "\r\n");
    SettingsState state;
    state.bin = !GetParam().ticked;
    LoadSettings(dir.path(), state);
    EXPECT_EQ(state.bin, GetParam().ticked);
}

// A value clears the box only when it is an optional sign followed by decimal digits that are all
// zero. Blanks, including a form feed and a vertical tab inside quotes, are trimmed first, and
// paired quotes are stripped. Any number of zeros counts. Every other whole number ticks, even one
// too large for any integer type. Anything that is not one whole number (empty, a word, hex, a
// fraction, two numbers, a double sign, a lone sign) falls back to the default, ticked.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsCheckValue,
    ::testing::Values(CheckRow{"Zero", "0", false}, CheckRow{"One", "1", true},
                      CheckRow{"Two", "2", true}, CheckRow{"MinusOne", "-1", true},
                      CheckRow{"PlusTwo", "+2", true}, CheckRow{"MinusZero", "-0", false},
                      CheckRow{"PlusZero", "+0", false}, CheckRow{"LeadingZeros", "000", false},
                      CheckRow{"HugeZero", "000000000000000000000000", false},
                      CheckRow{"HugeNumber", "99999999999999999999", true},
                      CheckRow{"BlanksAroundZero", "  0\t", false},
                      CheckRow{"ZeroInQuotedBlanks", "\" 0 \"", false},
                      CheckRow{"ZeroAfterQuotedFormFeed", "\"\f\v0\"", false},
                      CheckRow{"Empty", "", true}, CheckRow{"Word", "yes", true},
                      CheckRow{"HexZero", "0x0", true}, CheckRow{"Fraction", "0.0", true},
                      CheckRow{"TwoNumbers", "0 0", true}, CheckRow{"DoubleSign", "--0", true},
                      CheckRow{"SignOnly", "-", true}),
    test::RowName());

// The two boxes load and save independently: YesASCII=0 does not clear to866, and the save writes
// YesWINCyr=1 back.
TEST(SettingsLoad, AsciiOffWithWinCyrOnKeepsWinCyrTicked) {
    TempDir dir;
    writeFile(dir.file("lurven.ini"), "[ANY]\r\nYesASCII=0\r\n[ANY1]\r\nYesWINCyr=1\r\n");
    SettingsState state;
    LoadSettings(dir.path(), state);
    EXPECT_FALSE(state.ascii);
    EXPECT_TRUE(state.to866);
    SaveSettings(dir.path(), state);
    EXPECT_NE(readFile(dir.file("lurven.ini")).find("YesWINCyr=1\r\n"), std::string::npos);
}

// A folder named Files1.ini gives an empty history1, like a missing file, while the other two
// files still load.
TEST(SettingsLoad, HistoryFolderCountsAsMissing) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("Files1.ini"));
    writeFile(dir.file("Files2.ini"), "/b\r\n");
    writeFile(dir.file("lurven.ini"), "[FILES]\r\nFile1=/a\r\n");
    SettingsState state;
    LoadSettings(dir.path(), state);
    EXPECT_TRUE(state.history1.empty());
    EXPECT_EQ(state.history2, Items{"/b"});
    EXPECT_EQ(state.file1, "/a");
}

// The load keeps all 70 lines. Only the save cuts to the first 50, and it cuts state.history1 as
// well as the file.
TEST(SettingsLoad, SeventyLineHistoryLoadsWholeAndTheNextSaveWritesFifty) {
    TempDir dir;
    const Items seventy = numbered("/f", 70);
    writeFile(dir.file("Files1.ini"), crlfLines(seventy));
    SettingsState state;
    LoadSettings(dir.path(), state);
    EXPECT_EQ(state.history1, seventy);

    SaveSettings(dir.path(), state);
    const Items fifty(seventy.begin(), seventy.begin() + 50);
    EXPECT_EQ(state.history1, fifty);
    EXPECT_EQ(readFile(dir.file("Files1.ini")), crlfLines(fifty));
}

// A file that exists but cannot be read is reported with its facts, its
// values stay untouched, and every other step still loads.
struct LoadFailRow {
    const char* name;
    friend void PrintTo(const LoadFailRow& row, std::ostream* os) { *os << row.name; }
    std::vector<const char*> unreadable;
};

class SettingsLoadFailure : public ::testing::TestWithParam<LoadFailRow> {};

// Modes are set explicitly so each row starts from readable files in a folder that can be entered.
// Each failure is expected as "CannotOpen <path> / EACCES" in reading order, followed by three
// keep digits.
TEST_P(SettingsLoadFailure, ReportsEachAndLoadsTheRest) {
    TempDir dir;
    writeFile(dir.file("Files1.ini"), "/a1\r\n");
    writeFile(dir.file("Files2.ini"), "/a2\r\n");
    writeFile(dir.file("lurven.ini"), "[FILES]\r\nFile1=/f\r\n[ANY]\r\nYesHEX=0\r\n");
    ::chmod(dir.path().c_str(), 0755);
    for (const char* name : {"Files1.ini", "Files2.ini", "lurven.ini"})
        ::chmod(dir.file(name).c_str(), 0644);
    // Mode 0200 leaves the owner only write permission, so opening for reading fails.
    for (const char* name : GetParam().unreadable) ::chmod(dir.file(name).c_str(), 0200);

    const std::string outcome = test::runInChild([&]() -> std::string {
        SettingsState state = sentinel();
        const SettingsSession session = LoadSettings(dir.path(), state);
        std::string seen;
        for (const SettingsError& e : session.failures)
            seen += test::factsOf(e) + " / " + std::to_string(e.error()) + "; ";
        seen += std::to_string(session.keepHistory1) + std::to_string(session.keepHistory2) +
                std::to_string(session.keepSettings);
        std::string wanted;
        SettingsState expected;
        expected.file1 = "/f";
        expected.hex = false;
        expected.history1 = {"/a1"};
        expected.history2 = {"/a2"};
        // The digits stand for history1, history2 and the settings in that order; '1' marks the
        // file that could not be read and must be kept.
        std::string keep = "000";
        // The lists are read first, in order, then lurven.ini.
        for (const char* name : {"Files1.ini", "Files2.ini", "lurven.ini"}) {
            const std::string file(name);
            if (std::find_if(GetParam().unreadable.begin(), GetParam().unreadable.end(),
                             [&](const char* u) { return file == u; }) ==
                GetParam().unreadable.end())
                continue;
            wanted += "CannotOpen " + dir.file(name) + " / " + std::to_string(EACCES) + "; ";
            if (file == "Files1.ini") {
                expected.history1 = {"untouched"};
                keep[0] = '1';
            } else if (file == "Files2.ini") {
                expected.history2 = {"untouched"};
                keep[1] = '1';
            } else {
                expected.file1 = expected.file2 = expected.report = "untouched";
                expected.ascii = expected.hex = expected.dec = expected.bin = expected.toPane =
                    expected.to866 = false;
                keep[2] = '1';
            }
        }
        // The failures are checked first, so that a wrong report is not hidden behind a state
        // mismatch.
        if (seen != wanted + keep) return "failures " + seen;
        // When lurven.ini loaded, keys absent from it take their defaults: empty paths and ticked
        // boxes, with hex false from the file. Sentinel values stay only in the fields of the
        // files that could not be read.
        if (expected.file1 != "untouched") {
            expected.file2 = expected.report = "";
            expected.ascii = expected.dec = expected.bin = expected.toPane = expected.to866 = true;
        }
        return state == expected ? "" : "loaded " + describe(state);
    });
    EXPECT_EQ(outcome, "");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsLoadFailure,
    ::testing::Values(LoadFailRow{"Files1", {"Files1.ini"}}, LoadFailRow{"Files2", {"Files2.ini"}},
                      LoadFailRow{"Settings", {"lurven.ini"}},
                      LoadFailRow{"Both", {"Files1.ini", "Files2.ini"}},
                      LoadFailRow{"All", {"Files1.ini", "Files2.ini", "lurven.ini"}}),
    test::RowName());

// The close after such a start leaves the file that could not be read
// exactly as it is and saves the others as usual.
struct KeepRow {
    const char* name;
    friend void PrintTo(const KeepRow& row, std::ostream* os) { *os << row.name; }
    const char* unreadable;
};

class SettingsKeepUnreadable : public ::testing::TestWithParam<KeepRow> {};

// Every value is changed before the close. The unreadable file must keep its content and its 0222
// mode, while the other two take the changes.
TEST_P(SettingsKeepUnreadable, TheNextSaveLeavesItAndWritesTheOthers) {
    TempDir dir;
    const std::string ini =
        "[FILES]\r\nFile1=/f\r\nFile2=/g\r\nFileRes=/r\r\n"
        "[ANY]\r\nYesASCII=1\r\nYesHEX=0\r\nYesDEC=1\r\nYesBIN=0\r\n"
        "[ANY1]\r\nYesDISP=0\r\nYesWINCyr=1\r\n";
    writeFile(dir.file("lurven.ini"), ini);
    writeFile(dir.file("Files1.ini"), "/a1\r\n");
    writeFile(dir.file("Files2.ini"), "/a2\r\n");
    ::chmod(dir.path().c_str(), 0777);
    for (const char* name : {"Files1.ini", "Files2.ini", "lurven.ini"})
        ::chmod(dir.file(name).c_str(), 0666);
    const std::string unreadable = GetParam().unreadable;
    ::chmod(dir.file(unreadable).c_str(), 0222);  // writable, not readable

    const std::string outcome = test::runInChild([&]() -> std::string {
        SettingsState state;  // the window as created
        const SettingsSession session = LoadSettings(dir.path(), state);
        if (session.failures.size() != 1)
            return "failures: " + std::to_string(session.failures.size());
        // A change to each file, so a skipped save would show in every one of them.
        state.file1 = "/new";
        state.history1.insert(state.history1.begin(), "/picked1");
        state.history2.insert(state.history2.begin(), "/picked2");
        SaveSettings(dir.path(), state, session);
        return "";
    });
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(readFile(dir.file("lurven.ini")),
              unreadable == "lurven.ini" ? ini : ini.substr(0, 15) + "/new" + ini.substr(17));
    EXPECT_EQ(readFile(dir.file("Files1.ini")),
              unreadable == "Files1.ini" ? "/a1\r\n" : "/picked1\r\n/a1\r\n");
    EXPECT_EQ(readFile(dir.file("Files2.ini")),
              unreadable == "Files2.ini" ? "/a2\r\n" : "/picked2\r\n/a2\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file(unreadable).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0222u) << "not even replaced by an equal file";
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsKeepUnreadable,
                         ::testing::Values(KeepRow{"Settings", "lurven.ini"},
                                           KeepRow{"Files1", "Files1.ini"},
                                           KeepRow{"Files2", "Files2.ini"}),
                         test::RowName());

// Entries that are not regular files never block a load or a save: each
// is reported at the start and left alone at the close.
struct OddEntryRow {
    const char* name;
    friend void PrintTo(const OddEntryRow& row, std::ostream* os) { *os << row.name; }
    const char* entry;  // made a FIFO
};

class SettingsOddEntry : public ::testing::TestWithParam<OddEntryRow> {};

// A FIFO in place of one file must be reported once at the start as kNotRegularFile with its path.
// The save must then run without throwing and without replacing it. The other files load as usual.
TEST_P(SettingsOddEntry, IsReportedAtTheStartAndLeftAlone) {
    TempDir dir;
    writeFile(dir.file("lurven.ini"), "[FILES]\r\nFile1=/f\r\n");
    writeFile(dir.file("Files2.ini"), "/b\r\n");
    // The regular file is removed first so the FIFO can take its name.
    std::filesystem::remove(dir.file(GetParam().entry));
    ASSERT_EQ(::mkfifo(dir.file(GetParam().entry).c_str(), 0600), 0);
    const bool iniIsFifo = std::string(GetParam().entry) == "lurven.ini";

    // Runs in a child process with a 10-second limit, without switching users.
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            SettingsState state;
            const SettingsSession session = LoadSettings(dir.path(), state);
            SettingsState expected;
            // A FIFO as lurven.ini leaves file1 at its empty default. A FIFO as Files2.ini leaves
            // history2 empty.
            expected.file1 = iniIsFifo ? "" : "/f";
            if (std::string(GetParam().entry) != "Files2.ini") expected.history2 = {"/b"};
            if (!(state == expected)) return "loaded " + describe(state);
            if (session.failures.size() != 1 ||
                session.failures[0].path() != dir.file(GetParam().entry) ||
                session.failures[0].error() != SettingsError::kNotRegularFile)
                return "not reported";
            try {
                SaveSettings(dir.path(), state, session);
                return "";
            } catch (const SettingsError& e) {
                return std::string("error text: ") + test::factsOf(e);
            }
        },
        {.ordinaryUser = false, .timeoutSeconds = 10});
    EXPECT_EQ(outcome, "");
    struct stat st {};
    // stat follows links, but the entry is itself the FIFO, so it must still report a FIFO after
    // the save.
    ASSERT_EQ(::stat(dir.file(GetParam().entry).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsOddEntry,
                         ::testing::Values(OddEntryRow{"SettingsFile", "lurven.ini"},
                                           OddEntryRow{"History1", "Files1.ini"},
                                           OddEntryRow{"History2", "Files2.ini"}),
                         test::RowName());

// A settings file that an editor saved with a byte-order mark.
struct BomRow {
    const char* name;
    friend void PrintTo(const BomRow& row, std::ostream* os) { *os << row.name; }
    std::string (*encode)(std::string_view utf8);
};

std::string utf8WithBom(std::string_view utf8) {
    return "\xEF\xBB\xBF" + std::string(utf8);
}

// Converts through std::filesystem::path's u16string, so a character outside the BMP becomes a
// surrogate pair, and each unit is written low byte first after the FF FE mark.
std::string utf16LeWithBom(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    for (const char16_t unit :
         std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).u16string()) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string utf16BeWithBom(std::string_view utf8) {
    std::string le = utf16LeWithBom(utf8);
    // Swapping each byte pair turns the mark into FE FE's counterpart FE FF and every unit into
    // big-endian order. The condition i + 1 < size leaves an odd final byte alone.
    for (std::size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
    return le;
}

class SettingsBom : public ::testing::TestWithParam<BomRow> {};

// The load must see the first section despite the mark. The save keeps the mark and the form,
// keeps YesHEX where it stood as the first key of ANY, and appends the missing keys after it.
TEST_P(SettingsBom, LoadsTheFirstSectionAndSavesInTheSameForm) {
    TempDir dir;
    writeFile(dir.file("lurven.ini"),
              GetParam().encode("[FILES]\r\nFile1=/Данные/a.bin\r\n[ANY]\r\nYesHEX=0\r\n"));
    SettingsState state;
    LoadSettings(dir.path(), state);
    EXPECT_EQ(state.file1, "/Данные/a.bin");
    EXPECT_FALSE(state.hex);

    state.file2 = "/b";
    SaveSettings(dir.path(), state);
    EXPECT_EQ(readFile(dir.file("lurven.ini")),
              GetParam().encode("[FILES]\r\nFile1=/Данные/a.bin\r\nFile2=/b\r\nFileRes=\r\n"
                                "[ANY]\r\nYesHEX=0\r\nYesASCII=1\r\nYesDEC=1\r\nYesBIN=1\r\n"
                                "[ANY1]\r\nYesDISP=1\r\nYesWINCyr=1\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsBom,
                         ::testing::Values(BomRow{"Utf8", utf8WithBom},
                                           BomRow{"Utf16Le", utf16LeWithBom},
                                           BomRow{"Utf16Be", utf16BeWithBom}),
                         test::RowName());

// Files in a Unicode form give every character and get it back, in their
// form, whatever script the text is in: form x text x file.
struct UnicodeRow {
    std::string name;
    friend void PrintTo(const UnicodeRow& row, std::ostream* os) { *os << row.name; }
    std::string (*encode)(std::string_view utf8);
    std::string text;
    bool list;  // Files1.ini, else File1 of lurven.ini
};

// 3 forms × 4 texts × 2 targets give 24 rows, named for example "Utf16BeEmojiList".
std::vector<UnicodeRow> unicodeRows() {
    const std::pair<const char*, std::string (*)(std::string_view)> forms[] = {
        {"Utf8", utf8WithBom}, {"Utf16Le", utf16LeWithBom}, {"Utf16Be", utf16BeWithBom}};
    const std::pair<const char*, const char*> texts[] = {{"Cyrillic", "/Данные/Отчёт №5.bin"},
                                                         {"Chinese", "/tmp/中文.bin"},
                                                         {"Emoji", "/tmp/😀🎉.bin"},
                                                         {"Mixed", "/Данные/数据/😀 ё€.bin"}};
    std::vector<UnicodeRow> rows;
    for (const auto& [form, encode] : forms)
        for (const auto& [script, text] : texts)
            for (const bool list : {true, false})
                rows.push_back({std::string(form) + script + (list ? "List" : "Settings"), encode,
                                text, list});
    return rows;
}

class SettingsUnicode : public ::testing::TestWithParam<UnicodeRow> {};

// One file holds the text in a Unicode form and the other stays plain ASCII. After the save both
// must match byte for byte: the Unicode file in its form, the plain one plain.
TEST_P(SettingsUnicode, KeepsEveryCharacterAndTheForm) {
    const UnicodeRow& row = GetParam();
    TempDir dir;
    const std::string ini = "[FILES]\r\nFile1=" + (row.list ? std::string("/x") : row.text) +
                            "\r\nFile2=\r\nFileRes=\r\n[ANY]\r\nYesASCII=1\r\nYesHEX=1\r\n"
                            "YesDEC=1\r\nYesBIN=1\r\n[ANY1]\r\nYesDISP=1\r\nYesWINCyr=1\r\n";
    const std::string list = "/first\r\n" + (row.list ? row.text : std::string("/y")) + "\r\n";
    // row.list decides which file gets the encoded text; the other file is written plain.
    writeFile(dir.file(row.list ? "Files1.ini" : "lurven.ini"), row.encode(row.list ? list : ini));
    writeFile(dir.file(row.list ? "lurven.ini" : "Files1.ini"), row.list ? ini : list);

    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    EXPECT_TRUE(session.failures.empty());
    if (row.list)
        EXPECT_EQ(state.history1, (Items{"/first", row.text}));
    else
        EXPECT_EQ(state.file1, row.text);

    SaveSettings(dir.path(), state, session);
    EXPECT_EQ(readFile(dir.file("lurven.ini")), row.list ? ini : row.encode(ini));
    EXPECT_EQ(readFile(dir.file("Files1.ini")), row.list ? row.encode(list) : list);
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsUnicode, ::testing::ValuesIn(unicodeRows()),
                         test::RowName());

// A text that a plain file had to mark, in a file an editor then saved as
// Unicode, reads without the mark; a text that begins with the mark keeps it.
TEST(SettingsUnicodeMark, ReadsWithoutTheMarkAndWritesItOnlyWhereItMustBe) {
    // In a marked file the *UTF-8* prefix is dropped when reading. On saving, the prefix is added
    // only to a text that itself begins with it, doubling it as "*UTF-8**UTF-8*x" so that the
    // reload gives "*UTF-8*x" back.
    TempDir dir;
    writeFile(dir.file("lurven.ini"), utf8WithBom("[FILES]\r\nFile1=*UTF-8*/数据\r\n"));
    writeFile(dir.file("Files1.ini"), utf8WithBom("*UTF-8*/数据\r\n"));
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    EXPECT_EQ(state.file1, "/数据");
    EXPECT_EQ(state.history1, Items{"/数据"});
    state.file2 = "*UTF-8*x";
    state.history1.push_back("*UTF-8*y");
    SaveSettings(dir.path(), state, session);
    const std::string saved = readFile(dir.file("lurven.ini"));
    EXPECT_NE(saved.find("\r\nFile1=/数据\r\nFile2=*UTF-8**UTF-8*x\r\n"), std::string::npos)
        << saved;
    EXPECT_EQ(readFile(dir.file("Files1.ini")), utf8WithBom("/数据\r\n*UTF-8**UTF-8*y\r\n"));
    SettingsState again;
    LoadSettings(dir.path(), again);
    EXPECT_EQ(again.file2, "*UTF-8*x");
    EXPECT_EQ(again.history1, (Items{"/数据", "*UTF-8*y"}));
}

// Paths as the files hold them: 1251 bytes read as 1251 whatever else they
// might form, and paths outside 1251 in the marked form.
struct StoredRow {
    const char* name;
    friend void PrintTo(const StoredRow& row, std::ostream* os) { *os << row.name; }
    std::string path;    // UTF-8
    std::string stored;  // the bytes after "File1=" and in Files1.ini
};

class SettingsStoredPath : public ::testing::TestWithParam<StoredRow> {};

// The save goes to another folder, so the bytes written come from the loaded state alone and not
// from the file that was read.
TEST_P(SettingsStoredPath, ReadsAndWritesTheSameBytes) {
    TempDir dir;
    writeFile(dir.file("lurven.ini"), "[FILES]\r\nFile1=" + GetParam().stored + "\r\n");
    writeFile(dir.file("Files1.ini"), GetParam().stored + "\r\n");
    SettingsState state;
    LoadSettings(dir.path(), state);
    EXPECT_EQ(state.file1, GetParam().path);
    EXPECT_EQ(state.history1, Items{GetParam().path});

    TempDir other;
    SaveSettings(other.path(), state);
    EXPECT_NE(readFile(other.file("lurven.ini")).find("File1=" + GetParam().stored + "\r\n"),
              std::string::npos);
    EXPECT_EQ(readFile(other.file("Files1.ini")), GetParam().stored + "\r\n");
}

// The first two paths fit 1251 and are stored as 1251 bytes. The rest need characters 1251 lacks
// and are stored with the *UTF-8* prefix.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsStoredPath,
    ::testing::Values(StoredRow{"TeNumero", "C:\\Т№5.bin",
                                "C:\\\xD2\xB9"
                                "5.bin"},
                      StoredRow{"VeYo", "D:\\ВЁ", "D:\\\xC2\xA8"},
                      StoredRow{"Chinese", "/数据/文件.bin", "*UTF-8*/数据/文件.bin"},
                      StoredRow{"Emoji", "/tmp/😀.bin", "*UTF-8*/tmp/😀.bin"},
                      StoredRow{"CyrillicWithChinese", "/Данные/数据", "*UTF-8*/Данные/数据"}),
    test::RowName());

struct CutRow {
    int count1;
    int count2;
    friend void PrintTo(const CutRow& row, std::ostream* os) {
        *os << row.count1 << " and " << row.count2;
    }
};

class SettingsSaveCut : public ::testing::TestWithParam<CutRow> {};

// Both the files and the state's lists keep only the first 50 items. The rows sit on both sides of
// the limit: 49, 50, 51 and well beyond it.
TEST_P(SettingsSaveCut, KeepsTheFirstFiftyInFileAndList) {
    TempDir dir;
    SettingsState state;
    state.history1 = numbered("/one", GetParam().count1);
    state.history2 = numbered("/two", GetParam().count2);
    SaveSettings(dir.path(), state);

    const Items expected1 = numbered("/one", std::min(GetParam().count1, 50));
    const Items expected2 = numbered("/two", std::min(GetParam().count2, 50));
    EXPECT_EQ(state.history1, expected1);
    EXPECT_EQ(state.history2, expected2);
    EXPECT_EQ(readFile(dir.file("Files1.ini")), crlfLines(expected1));
    EXPECT_EQ(readFile(dir.file("Files2.ini")), crlfLines(expected2));
}

// Row names read like "Lists51And50".
INSTANTIATE_TEST_SUITE_P(Counts, SettingsSaveCut,
                         ::testing::Values(CutRow{50, 49}, CutRow{51, 50}, CutRow{120, 51},
                                           CutRow{3, 120}),
                         [](const auto& info) {
                             return "Lists" + std::to_string(info.param.count1) + "And" +
                                    std::to_string(info.param.count2);
                         });

// Each value is cut at its first line break. file1 keeps only "/a", so the injected YesASCII=0
// never becomes a key and ascii stays ticked. "/x\r\n/y" stays one history item, "/x".
TEST(SettingsSave, LineBreaksNeverReachAnotherKeyOrItem) {
    TempDir dir;
    SettingsState state;
    state.file1 = "/a\r\n[ANY]\r\nYesASCII=0";
    state.report = "/r\nFileRes=/evil";
    state.history1 = {"/x\r\n/y", "/z"};
    SaveSettings(dir.path(), state);

    SettingsState loaded;
    LoadSettings(dir.path(), loaded);
    EXPECT_EQ(loaded.file1, "/a");
    EXPECT_EQ(loaded.report, "/r");
    EXPECT_TRUE(loaded.ascii);
    EXPECT_EQ(loaded.history1, (Items{"/x", "/z"}));
}

// ---- Save failures -------------------------------------------------------

struct SaveFailRow {
    const char* name;
    friend void PrintTo(const SaveFailRow& row, std::ostream* os) { *os << row.name; }
    // Prepares the folder; returns the folder to save to.
    std::string (*prepare)(const TempDir& dir);
    // The failures, first the one thrown, then those it carries, joined by
    // " + ", with "<dir>" standing for the folder saved to.
    const char* error;
    bool settingsComplete;  // lurven.ini holds every key afterwards
    // Whether the state's lists end at 50 items each after the failed save.
    bool listsCut;
    // Whether Files1.ini holds the first 50 items afterwards.
    bool files1Written;
    // Whether Files2.ini holds its first 50 items; otherwise it must not be a regular file.
    bool files2Written;
};

// Every row saves as an ordinary user: root would write through the
// protected ones.
class SettingsSaveFailure : public ::testing::TestWithParam<SaveFailRow> {};

// Each row expects the save to try all three files. The first failure is thrown, and the later
// ones are carried in alsoFailed.
TEST_P(SettingsSaveFailure, TriesEveryFileAndReportsEachFailure) {
    const SaveFailRow& row = GetParam();
    if (std::string(row.error).starts_with("WriteError") && !std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    TempDir temp;
    const std::string dir = row.prepare(temp);
    test::giveToOrdinaryUser(temp.path());

    // 120 and 51 items make the cut to 50 visible, and bin false checks that lurven.ini is
    // complete when it is written.
    const test::OrdinaryRun run = test::asOrdinaryUser([&] {
        SettingsState state;
        state.file1 = "/f1";
        state.bin = false;
        state.history1 = numbered("/one", 120);
        state.history2 = numbered("/two", 51);
        std::string error = "no error";
        try {
            SaveSettings(dir, state);
        } catch (const SettingsError& e) {
            error = test::factsOf(e);
            for (const SettingsError& later : e.alsoFailed()) error += " + " + test::factsOf(later);
        }
        return error + "; lists of " + std::to_string(state.history1.size()) + " and " +
               std::to_string(state.history2.size());
    });

    std::string expected = row.error;
    // Replaces every "<dir>" (5 characters) with the folder the save used.
    for (auto at = expected.find("<dir>"); at != std::string::npos; at = expected.find("<dir>"))
        expected.replace(at, 5, dir);
    expected += row.listsCut ? "; lists of 50 and 50" : "; lists of 120 and 51";
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, expected);
    if (row.settingsComplete) {
        SettingsState loaded;
        LoadSettings(temp.path(),
                     loaded);  // lurven.ini only: the history files are not regular files
        EXPECT_EQ(loaded.file1, "/f1");
        EXPECT_FALSE(loaded.bin);
    }
    if (row.files1Written) {
        EXPECT_EQ(readFile(dir + "/Files1.ini"), crlfLines(numbered("/one", 50)));
    }
    if (row.files2Written) {
        EXPECT_EQ(readFile(dir + "/Files2.ini"), crlfLines(numbered("/two", 50)));
    } else {
        EXPECT_FALSE(std::filesystem::is_regular_file(dir + "/Files2.ini"));
    }
}

// When the folder cannot take files, all three fail: lurven.ini as UnableToWrite, the lists as
// CannotCreate. A failure on one file leaves the other two written. A link to /dev/full counts as
// CannotCreate, so Files1.ini is never filled there.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsSaveFailure,
    ::testing::Values(SaveFailRow{"FolderIsAFile",
                                  [](const TempDir& d) {
                                      writeFile(d.file("plain"), "x");
                                      return d.file("plain");
                                  },
                                  "UnableToWrite <dir>/lurven.ini + CannotCreate <dir>/Files1.ini "
                                  "+ CannotCreate <dir>/Files2.ini",
                                  false, true, false, false},
                      SaveFailRow{"FolderWriteProtected",
                                  [](const TempDir& d) {
                                      ::chmod(d.path().c_str(), 0500);
                                      return d.path();
                                  },
                                  "UnableToWrite <dir>/lurven.ini + CannotCreate <dir>/Files1.ini "
                                  "+ CannotCreate <dir>/Files2.ini",
                                  false, true, false, false},
                      SaveFailRow{"SettingsFileWriteProtected",
                                  [](const TempDir& d) {
                                      writeFile(d.file("lurven.ini"), "");
                                      ::chmod(d.file("lurven.ini").c_str(), 0444);
                                      return d.path();
                                  },
                                  "UnableToWrite <dir>/lurven.ini", false, true, true, true},
                      SaveFailRow{"Files1IsAFolder",
                                  [](const TempDir& d) {
                                      std::filesystem::create_directory(d.file("Files1.ini"));
                                      return d.path();
                                  },
                                  "CannotCreate <dir>/Files1.ini", true, true, false, true},
                      SaveFailRow{"Files2IsAFolder",
                                  [](const TempDir& d) {
                                      std::filesystem::create_directory(d.file("Files2.ini"));
                                      return d.path();
                                  },
                                  "CannotCreate <dir>/Files2.ini", true, true, true, false},
                      SaveFailRow{"Files1IsADevice",
                                  [](const TempDir& d) {
                                      std::filesystem::create_symlink("/dev/full",
                                                                      d.file("Files1.ini"));
                                      return d.path();
                                  },
                                  "CannotCreate <dir>/Files1.ini", true, true, false, true}),
    test::RowName());

// The disk fills while Files1.ini is written: lurven.ini is complete, the
// lists are cut, Files1.ini keeps its old content and Files2.ini is not written.
TEST(SettingsSaveFailure, DiskFullInTheFirstHistory) {
    // fileSizeLimit 300 lets lurven.ini (about 130 bytes) through. Files1.ini's 50 lines need 390
    // bytes (10 × 7 + 40 × 8), so its write fails with EFBIG. Files2.ini is never started, and the
    // old Files1.ini must stay.
    TempDir dir;
    writeFile(dir.file("Files1.ini"), "/old\r\n");
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            SettingsState state;
            state.file1 = "/f1";
            state.history1 = numbered("/one", 120);
            state.history2 = numbered("/two", 51);
            try {
                SaveSettings(dir.path(), state);
                return "no error";
            } catch (const SettingsError& e) {
                if (e.failure() != SettingsError::Failure::WriteError || e.error() != EFBIG ||
                    e.path() != dir.file("Files1.ini"))
                    return std::string("error text: ") + test::factsOf(e);
            }
            // The lists are still cut to 50 even though the save failed partway.
            if (state.history1.size() != 50 || state.history2.size() != 50) return "not cut";
            return "";
        },
        {.ordinaryUser = false, .fileSizeLimit = 300});
    EXPECT_EQ(outcome, "");
    SettingsState loaded;
    LoadSettings(dir.path(), loaded);
    EXPECT_EQ(loaded.file1, "/f1");
    EXPECT_EQ(readFile(dir.file("Files1.ini")), "/old\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Files2.ini")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left";
}

// Two missing folder levels are created by the save, and the last one gets mode 0700.
TEST(SettingsSave, AFolderThatVanishedIsMadeAgain) {
    TempDir temp;
    const std::string dir = temp.file("config/kvirlon");
    SettingsState state;
    state.file1 = "/f1";
    state.history1 = {"/a"};
    SaveSettings(dir, state);
    SettingsState loaded;
    LoadSettings(dir, loaded);
    EXPECT_EQ(loaded, state);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SettingsPath, JoinsWithOneSlash) {
    // With or without a trailing slash on the folder, exactly one slash joins it to the name.
    EXPECT_EQ(settingsPath("/opt/kvirlon", "lurven.ini"), "/opt/kvirlon/lurven.ini");
    EXPECT_EQ(settingsPath("/opt/kvirlon/", "lurven.ini"), "/opt/kvirlon/lurven.ini");
}

// The close takes lurven.ini from what the start read while no other
// program has changed the file since, and reads it again when one has (in
// place, by renaming a new file over it, or by removing it): either way the
// save gives what a save reading the file at the close gives.
struct ChangedMeanwhileRow {
    const char* name;
    bool savedLongAgo;  // the file's times can tell a later change
    void (*change)(const std::string& path);
};

// Puts both file times well in the past, so a change made right after the load gets a later
// modification time than the one the load saw.
void setTimesLongAgo(const std::string& path) {
    const struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};  // 2020-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class SettingsChangedMeanwhile : public ::testing::TestWithParam<ChangedMeanwhileRow> {};

// A reference save from a fresh start on the file as it is now gives the expected bytes. The
// session-based save must match them, and must keep File2=/two next to the new File1.
TEST_P(SettingsChangedMeanwhile, TheSaveKeepsWhatIsOnTheDiskNow) {
    const ChangedMeanwhileRow& row = GetParam();
    const std::string ini =
        "; my note\r\n[FILES]\r\nFile1=/old\r\nFile2=/two\r\n[LOG]\r\nsome pasted line\r\n";
    TempDir dir;
    writeFile(dir.file("lurven.ini"), ini);
    if (row.savedLongAgo) setTimesLongAgo(dir.file("lurven.ini"));
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    ASSERT_EQ(state.file1, "/old");
    row.change(dir.file("lurven.ini"));
    state.file1 = "/new";

    // The same save from a fresh start on the file as it is now.
    TempDir reference;
    // When the file was removed, the reference folder gets no lurven.ini, so the reference save
    // builds one from nothing.
    if (std::filesystem::exists(dir.file("lurven.ini")))
        writeFile(reference.file("lurven.ini"), readFile(dir.file("lurven.ini")));
    SettingsState referenceState = state;
    SaveSettings(reference.path(), referenceState);

    SaveSettings(dir.path(), state, session);
    const std::string saved = readFile(dir.file("lurven.ini"));
    EXPECT_EQ(saved, readFile(reference.file("lurven.ini")));
    EXPECT_NE(saved.find("File1=/new\r\nFile2=/two\r\n"), std::string::npos) << saved;
}

void untouched(const std::string&) {}

void noteChangedInPlace(const std::string& path) {  // same size, same file
    // Overwrites bytes 2 and 3, turning "my" into "MY", so the file keeps its size and identity.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(2);
    file.write("MY", 2);
}

// A new file renamed over the old one leaves a different file at the path.
void replacedByRename(const std::string& path) {
    writeFile(path + ".new", "; another program's\r\n[FILES]\r\nFile1=/old\r\n");
    ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
}

// Appending makes the file larger than the load saw.
void lineAppended(const std::string& path) {
    std::ofstream(path, std::ios::app | std::ios::binary) << "added=1\r\n";
}

void removed(const std::string& path) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsChangedMeanwhile,
    ::testing::Values(ChangedMeanwhileRow{"UntouchedOldFile", true, untouched},
                      ChangedMeanwhileRow{"UntouchedNewFile", false, untouched},
                      ChangedMeanwhileRow{"ChangedInPlace", true, noteChangedInPlace},
                      ChangedMeanwhileRow{"ChangedInPlaceAtOnce", false, noteChangedInPlace},
                      ChangedMeanwhileRow{"ReplacedByRename", true, replacedByRename},
                      ChangedMeanwhileRow{"LineAppended", true, lineAppended},
                      ChangedMeanwhileRow{"Removed", true, removed}),
    test::RowName());

// A log of several megabytes pasted into lurven.ini (read and changed in
// buffers of huge pages) keeps every byte, before and after the keys.
TEST(SettingsLargeFile, KeepsEveryByteAroundTheChangedKeys) {
    // Builds at least 5 MiB (5 << 20 = 5,242,880 bytes) of log lines.
    std::string log;
    for (int i = 0; log.size() < (std::size_t{5} << 20); ++i)
        log += "line " + std::to_string(i) + " of a log pasted in\r\n";
    const std::string head = "; my settings\r\n[FILES]\r\nFile1=/old\r\n";
    const std::string ini = head + "File2=/two\r\n[LOG]\r\n" + log;
    TempDir dir;
    writeFile(dir.file("lurven.ini"), ini);
    setTimesLongAgo(dir.file("lurven.ini"));
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    ASSERT_EQ(state.file2, "/two");
    state.file1 = "/a much longer new path";
    state.dec = false;
    SaveSettings(dir.path(), state, session);
    // head minus its last 6 bytes drops "/old\r\n". FileRes is added at the end of FILES, before
    // [LOG], and ANY and ANY1 follow the log. EXPECT_TRUE with == keeps a failure from printing
    // megabytes.
    EXPECT_TRUE(readFile(dir.file("lurven.ini")) ==
                head.substr(0, head.size() - 6) + "/a much longer new path\r\nFile2=/two\r\n" +
                    "FileRes=\r\n[LOG]\r\n" + log +
                    "[ANY]\r\nYesASCII=1\r\nYesHEX=1\r\nYesDEC=0\r\nYesBIN=1\r\n"
                    "[ANY1]\r\nYesDISP=1\r\nYesWINCyr=1\r\n");
}

// A list file that cannot be read faithfully is reported at the start and
// left byte for byte as it was at the close; the other files are saved.
class SettingsListNotText : public ::testing::TestWithParam<OddEntryRow> {};

TEST_P(SettingsListNotText, IsReportedAndKept) {
    TempDir dir;
    const std::string list = GetParam().entry;
    // The explicit length keeps the NUL and the bytes after it in the string.
    const std::string bytes = std::string("/one\r\n/two\0/three\r\n/four\r\n", 25);
    writeFile(dir.file(list), bytes);
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    ASSERT_EQ(session.failures.size(), 1u);
    EXPECT_EQ(test::factsOf(session.failures[0]), "ReadError " + dir.file(list));
    // The NUL makes the list a ReadError with kNotText. Neither list is filled, the other file
    // being absent.
    EXPECT_EQ(session.failures[0].error(), SettingsError::kNotText);
    EXPECT_TRUE(state.history1.empty() && state.history2.empty()) << describe(state);
    state.history1 = {"/picked1"};
    state.history2 = {"/picked2"};
    // Given the session, the save leaves the unreadable list byte for byte and writes only the
    // other list's pick.
    SaveSettings(dir.path(), state, session);
    EXPECT_EQ(readFile(dir.file(list)), bytes);
    const std::string other = list == "Files1.ini" ? "Files2.ini" : "Files1.ini";
    EXPECT_EQ(readFile(dir.file(other)), list == "Files1.ini" ? "/picked2\r\n" : "/picked1\r\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsListNotText,
                         ::testing::Values(OddEntryRow{"History1", "Files1.ini"},
                                           OddEntryRow{"History2", "Files2.ini"}),
                         test::RowName());

// A list that another program changed while the window was open: the lines
// it added are kept at the close (on top), the window's own picks too.
struct ChangedListRow {
    const char* name;
    friend void PrintTo(const ChangedListRow& row, std::ostream* os) { *os << row.name; }
    const char* atStart;  // nullptr: no file at the start
    const char* changedTo;
    Items window;  // the window's list at the close
    const char* saved;
};

class SettingsListChangedMeanwhile : public ::testing::TestWithParam<ChangedListRow> {};

// Lines the file gained between start and close, counted with their copies, go on top in the
// file's order, followed by the window's list. A gained line the window also has is not repeated,
// and lines removed meanwhile stay if the window still has them.
TEST_P(SettingsListChangedMeanwhile, KeepsTheLinesItGained) {
    const ChangedListRow& row = GetParam();
    TempDir dir;
    if (row.atStart) writeFile(dir.file("Files2.ini"), row.atStart);
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    // Another program writes the list anew (a new file: its stamp differs
    // whatever the clock's resolution).
    writeFile(dir.file("Files2.ini.other"), row.changedTo);
    // A rename over the old file makes a new file, so the change is seen whatever the clock's
    // resolution.
    std::filesystem::rename(dir.file("Files2.ini.other"), dir.file("Files2.ini"));
    state.history2 = row.window;
    SaveSettings(dir.path(), state, session);
    EXPECT_EQ(readFile(dir.file("Files2.ini")), row.saved);
    // The state's list is replaced by the merged list, so the window shows what was saved.
    EXPECT_EQ(crlfLines(state.history2), row.saved) << "the window shows what was saved";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsListChangedMeanwhile,
    ::testing::Values(ChangedListRow{"LineAddedOnTop",
                                     "/a\r\n/b\r\n",
                                     "/x\r\n/a\r\n/b\r\n",
                                     {"/new", "/a", "/b"},
                                     "/x\r\n/new\r\n/a\r\n/b\r\n"},
                      ChangedListRow{"LinesAddedAtTheEndInTheirOrder",
                                     "/a\r\n",
                                     "/a\r\n/y\r\n/z\r\n",
                                     {"/a"},
                                     "/y\r\n/z\r\n/a\r\n"},
                      ChangedListRow{"ALineTheWindowAlsoPickedIsNotRepeated",
                                     "/a\r\n",
                                     "/new\r\n/a\r\n",
                                     {"/new", "/a"},
                                     "/new\r\n/a\r\n"},
                      ChangedListRow{"ASecondCopyOfALineCounts",
                                     "/a\r\n",
                                     "/a\r\n/a\r\n/b\r\n",
                                     {"/c"},
                                     "/a\r\n/b\r\n/c\r\n"},
                      ChangedListRow{
                          "FileMadeMeanwhile", nullptr, "/x\r\n", {"/new"}, "/x\r\n/new\r\n"},
                      ChangedListRow{"LineRemovedMeanwhileStaysInTheWindowsList",
                                     "/a\r\n/b\r\n",
                                     "/a\r\n",
                                     {"/a", "/b"},
                                     "/a\r\n/b\r\n"}),
    test::RowName());

// The 51st line of a merged list is cut like any other.
TEST(SettingsListChangedMeanwhile, AddedLinesCountTowardsTheLimit) {
    // The start finds no files. "/x", written afterwards, counts as gained and goes on top, so
    // only 49 of the window's 50 items fit.
    TempDir dir;
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    writeFile(dir.file("Files1.ini"), "/x\r\n");
    state.history1 = numbered("/w", 50);
    SaveSettings(dir.path(), state, session);
    Items expected = {"/x"};
    for (const std::string& item : numbered("/w", 49)) expected.push_back(item);
    EXPECT_EQ(readFile(dir.file("Files1.ini")), crlfLines(expected));
}

// Another user plants a symbolic link in the settings folder, aimed at a
// file of the user's. The user's program never follows it: at the start
// the file counts as one that cannot be read (and is then kept as it is),
// at the close its save fails; the other two files are saved all the same
// and the aimed-at file keeps every byte.
struct ForeignLinkRow {
    const char* name;
    friend void PrintTo(const ForeignLinkRow& row, std::ostream* os) { *os << row.name; }
    const char* entry;
    bool plantedBeforeStart;  // otherwise between the start and the close
};

class SettingsForeignLink : public ::testing::TestWithParam<ForeignLinkRow> {};

// Root plants a link in a folder the ordinary user owns, aimed at that user's own 0600 file.
// Whether the link is planted before the start or between start and close, its file must be
// reported and the victim must keep every byte.
TEST_P(SettingsForeignLink, IsNeverFollowed) {
    const ForeignLinkRow& row = GetParam();
    ASSERT_EQ(::geteuid(), 0u) << "plants a link as root for user 65534, which needs root";
    TempDir temp;
    ::chmod(temp.path().c_str(), 0755);
    const std::string folder = temp.file("settings");
    const std::string victim = temp.file("own/secret.txt");
    std::filesystem::create_directories(temp.file("own"));
    std::filesystem::create_directory(folder);
    const std::string secret = "36 bytes the user wants to keep....\n";
    writeFile(victim, secret);
    ::chmod(victim.c_str(), 0600);
    test::giveToOrdinaryUser(temp.file("own"));
    test::giveToOrdinaryUser(folder);
    ::chmod(folder.c_str(), 0700);
    ::chmod(temp.file("own").c_str(), 0700);
    const std::string link = folder + "/" + row.entry;

    SettingsState closing;
    closing.file1 = "/new1";
    closing.history1 = {"/h1"};
    closing.history2 = {"/h2"};
    // Stays default when the link is planted before the start; then the load inside the ordinary
    // run supplies the session.
    SettingsSession session;  // of a start before the link was there
    if (row.plantedBeforeStart) {
        std::filesystem::create_symlink(victim, link);
    } else {
        SettingsState loaded;
        session = LoadSettings(folder, loaded);
        std::filesystem::create_symlink(victim, link);
    }

    // Everything that could follow the link runs as the ordinary user.
    const test::OrdinaryRun run = test::asOrdinaryUser([&]() -> std::string {
        std::string seen;
        SettingsSession used = session;
        if (row.plantedBeforeStart) {
            SettingsState loaded;
            used = LoadSettings(folder, loaded);
            for (const SettingsError& e : used.failures)
                seen += "start: " + test::factsOf(e) + " " + std::to_string(e.error()) + "; ";
        }
        SettingsState state = closing;
        try {
            SaveSettings(folder, state, used);
        } catch (const SettingsError& e) {
            seen += "close: " + test::factsOf(e) + " " + std::to_string(e.error()) + "; ";
            for (const SettingsError& later : e.alsoFailed())
                seen += "also: " + test::factsOf(later) + "; ";
        }
        return seen;
    });
    EXPECT_NE(run.euid, 0u);
    const std::string kind =
        std::string(row.entry) == "lurven.ini" ? "UnableToWrite " : "CannotCreate ";
    const std::string foreign = " " + std::to_string(SettingsError::kForeignLink) + "; ";
    // Planted before the start, only the start reports CannotOpen with kForeignLink, and the close
    // then keeps the file without error. Planted later, only the close reports it, as
    // UnableToWrite for lurven.ini and CannotCreate for a list.
    EXPECT_EQ(run.result, row.plantedBeforeStart ? "start: CannotOpen " + link + foreign
                                                 : "close: " + kind + link + foreign);
    EXPECT_EQ(readFile(victim), secret);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // The other two files are saved.
    for (const char* other : {"lurven.ini", "Files1.ini", "Files2.ini"}) {
        if (std::string(other) != row.entry) {
            EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + other)) << other;
        }
    }
    // Files2.ini's content is checked only where it is not the planted link.
    if (std::string(row.entry) != "Files2.ini") {
        EXPECT_EQ(readFile(folder + "/Files2.ini"), "/h2\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsForeignLink,
    ::testing::Values(ForeignLinkRow{"SettingsFileAtStart", "lurven.ini", true},
                      ForeignLinkRow{"History1AtStart", "Files1.ini", true},
                      ForeignLinkRow{"History2AtStart", "Files2.ini", true},
                      ForeignLinkRow{"SettingsFileAtClose", "lurven.ini", false},
                      ForeignLinkRow{"History1AtClose", "Files1.ini", false},
                      ForeignLinkRow{"History2AtClose", "Files2.ini", false}),
    test::RowName());

// A link of the user's own keeps working: the file at its end is read and
// replaced, and the link stays.
TEST(SettingsOwnLink, IsFollowed) {
    // The link and its target both belong to the running user, so the load reads the target and
    // the save replaces the target's content while the link stays a link.
    TempDir dir;
    std::filesystem::create_directory(dir.file("dotfiles"));
    writeFile(dir.file("dotfiles/Files1.ini"), "/kept\r\n");
    std::filesystem::create_symlink(dir.file("dotfiles/Files1.ini"), dir.file("Files1.ini"));
    SettingsState state;
    const SettingsSession session = LoadSettings(dir.path(), state);
    EXPECT_TRUE(session.failures.empty());
    EXPECT_EQ(state.history1, Items{"/kept"});
    state.history1.insert(state.history1.begin(), "/new");
    SaveSettings(dir.path(), state, session);
    EXPECT_EQ(readFile(dir.file("dotfiles/Files1.ini")), "/new\r\n/kept\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Files1.ini")));
}

}  // namespace
}  // namespace kvirlon
