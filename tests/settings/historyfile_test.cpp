/*
 * Tests HistoryFile, whose load splits a file into one item per line, and whose save writes the
 * items back. A load reads the whole list or throws a SettingsError; test::factsOf turns that
 * error into text, and the tests check that the text names the path. A missing file loads as no
 * result. A save ends every item with CR LF, and when it fails the old content is left in place.
 * Most cases are rows of parameterized tests, each row carrying a name that PrintTo prints. Cases
 * that need another user, a file size limit or a timeout run through runInChild or asOrdinaryUser,
 * so the test process itself keeps root and its limits.
 */
#include "historyfile.h"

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
using Items = std::vector<std::string>;

// ---- Loading -------------------------------------------------------------

struct LoadRow {
    const char* name;
    friend void PrintTo(const LoadRow& row, std::ostream* os) { *os << row.name; }
    std::string content;
    Items items;
};

class HistoryLoad : public ::testing::TestWithParam<LoadRow> {};

TEST_P(HistoryLoad, SplitsAtLineEnds) {
    TempDir dir;
    writeFile(dir.file("h.ini"), GetParam().content);
    const auto content = HistoryFile(dir.file("h.ini")).load();
    // The file was just written, so an empty result (the one a missing file gives) already counts
    // as a failure here.
    ASSERT_TRUE(content);
    EXPECT_EQ(content->items, GetParam().items);
}

// A CR LF pair is one line end, while a lone LF or a lone CR each end a line. So "a\n\rb" gives a,
// "", b, because LF then CR is two ends. A line of up to 4096 bytes is kept whole, and a longer
// one is dropped outright, never cut, even when it is the last line.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryLoad,
    ::testing::Values(
        LoadRow{"CrLf", "/a\r\n/b\r\n", {"/a", "/b"}}, LoadRow{"Lf", "/a\n/b\n", {"/a", "/b"}},
        LoadRow{"Cr", "/a\r/b\r", {"/a", "/b"}},
        LoadRow{"MixedLineEnds", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        LoadRow{"LastLineWithoutLineEnd", "a\r\nb", {"a", "b"}},
        LoadRow{"BlankLineIsEmptyItem", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        LoadRow{"BlankFirstLine", "\r\na\r\n", {"", "a"}}, LoadRow{"OnlyALineEnd", "\r\n", {""}},
        LoadRow{"LfThenCrIsTwoLineEnds", "a\n\rb", {"a", "", "b"}},
        LoadRow{"CrCrIsTwoLineEnds", "a\r\rb", {"a", "", "b"}}, LoadRow{"EmptyFile", "", {}},
        LoadRow{
            "NoTrimmingNoDeduplication", "  a  \r\n\tb\r\n  a  \r\n", {"  a  ", "\tb", "  a  "}},
        LoadRow{"BytesKept", "\xCF\xF3\xF2\x98\r\n", {"\xCF\xF3\xF2\x98"}},
        LoadRow{
            "LineOf4096BytesKept", std::string(4096, 'a') + "\r\nb", {std::string(4096, 'a'), "b"}},
        LoadRow{"LineOf4097BytesDropped", "a\r\n" + std::string(4097, 'x') + "\r\nb", {"a", "b"}},
        LoadRow{"LongLastLineDropped", "a\r\n" + std::string(50000, 'x'), {"a"}}),
    test::RowName());

// A list is read whole or not at all: a content that cannot be read
// faithfully is refused (and then kept as it is by the save), UTF-16 saved
// without its mark is read where its byte order can be told.
std::string utf16(std::u16string_view text, bool bigEndian) {
    // Writes each UTF-16 unit as two bytes with no byte order mark, in the order chosen by
    // bigEndian. For example, '/' (0x002F) becomes "/\0" little-endian and "\0/" big-endian. Units
    // are copied as given, so a lone surrogate passes through unchanged.
    std::string bytes;
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct DecodeRow {
    const char* name;
    friend void PrintTo(const DecodeRow& row, std::ostream* os) { *os << row.name; }
    std::string content;
    // Compared only when the load succeeds. A refused row's form is never checked.
    FileText::Form form;
    Items items;  // none: refused
};

class HistoryLoadWholeOrNothing : public ::testing::TestWithParam<DecodeRow> {};

TEST_P(HistoryLoadWholeOrNothing, ReadsEveryLineOrRefusesTheFile) {
    const DecodeRow& row = GetParam();
    TempDir dir;
    writeFile(dir.file("h.ini"), row.content);
    std::string outcome;
    try {
        const auto content = HistoryFile(dir.file("h.ini")).load();
        // On refusal, load throws instead of returning, so outcome is then built in the catch from
        // the error's facts and code.
        EXPECT_EQ(content->form, row.form);
        for (const std::string& item : content->items) outcome += item + ";";
    } catch (const SettingsError& e) {
        outcome = test::factsOf(e) + " / " + std::to_string(e.error());
    }
    std::string expected;
    for (const std::string& item : row.items) expected += item + ";";
    // An empty items list means the file must be refused as ReadError naming the path with
    // kNotText. Both sides are joined with ";", so a refusal and a list can never compare equal by
    // accident.
    if (row.items.empty())
        expected =
            "ReadError " + dir.file("h.ini") + " / " + std::to_string(SettingsError::kNotText);
    EXPECT_EQ(outcome, expected);
}

using F = FileText::Form;
// UTF-16 without a mark is read when a line end is present and refused without one. Decoded text
// comes back as UTF-8, for example U+0431 becomes "\xD0\xB1". A NUL, a control byte, ESC, an odd
// UTF-16 length, a lone surrogate, or invalid bytes after a UTF-8 mark all refuse the whole file.
// Tab and form feed count as text. The NUL rows pass an explicit length so the embedded NUL
// survives construction.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistoryLoadWholeOrNothing,
    ::testing::Values(
        DecodeRow{"Utf16LeWithoutMark",
                  utf16(u"/a\r\n/\u0431\r\n/c", false),
                  F::Utf16Le,
                  {"/a", "/\xD0\xB1", "/c"}},
        DecodeRow{"Utf16BeWithoutMark",
                  utf16(u"/\u0444\u0430\u0439\u043B\r\n/b\r\n", true),
                  F::Utf16Be,
                  {"/\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", "/b"}},
        DecodeRow{"NulInPlainText", std::string("a\r\nb\0c\r\nd\r\n", 11), F::Plain, {}},
        DecodeRow{"NulAtTheStart", std::string("\0a\r\n", 4), F::Plain, {}},
        DecodeRow{"Utf16WithoutMarkAndLineEnd", utf16(u"/a", false), F::Plain, {}},
        DecodeRow{"ControlByte", "/a\r\n/b\x01c\r\n", F::Plain, {}},
        DecodeRow{"EscapeByte", "/a\x1B[0m\r\n", F::Plain, {}},
        DecodeRow{"Utf16OddLength", "\xFF\xFE" + utf16(u"/a\r\n", false) + "x", F::Plain, {}},
        DecodeRow{"Utf16LoneSurrogate", "\xFF\xFE" + utf16(u"/a\xD800\r\n", false), F::Plain, {}},
        DecodeRow{"Utf8MarkThenNoUtf8", "\xEF\xBB\xBF/\xCF\xF3\r\n", F::Plain, {}},
        DecodeRow{"TabsAndFormFeedsAreText", "/a\tb\r\n/c\f\r\n", F::Plain, {"/a\tb", "/c\f"}}),
    test::RowName());

// Checks that seventy lines load with no cap on the count and in file order, from first to last.
TEST(HistoryLoadSize, SeventyLinesLoadWhole) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 70; ++i) content += "/data/file" + std::to_string(i) + "\r\n";
    writeFile(dir.file("h.ini"), content);
    const Items items = HistoryFile(dir.file("h.ini")).load().value().items;
    ASSERT_EQ(items.size(), 70u);
    EXPECT_EQ(items.front(), "/data/file0");
    EXPECT_EQ(items.back(), "/data/file69");
}

// What load() makes of each kind of entry: the facts of a failure, or no file.
TEST(HistoryLoadKinds, MissingIsNothingAndWhatIsNoRegularFileFailsWithItsCause) {
    // Builds one entry of each kind next to a plain file: a folder, a working link, a dangling
    // link and a FIFO.
    TempDir dir;
    writeFile(dir.file("file.ini"), "a\r\n");
    std::filesystem::create_directory(dir.file("folder.ini"));
    std::filesystem::create_symlink("file.ini", dir.file("link.ini"));
    std::filesystem::create_symlink("gone.ini", dir.file("dangling.ini"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);

    // Maps each outcome to text: the item count, "none" for no file, or the failure's facts and
    // code. " wrong path" is appended when the error names another path.
    const auto outcome = [&](const char* name) -> std::string {
        try {
            const auto content = HistoryFile(dir.file(name)).load();
            return content ? "items " + std::to_string(content->items.size()) : "none";
        } catch (const SettingsError& e) {
            return test::factsOf(e) + " / " + std::to_string(e.error()) +
                   (e.path() == dir.file(name) ? "" : " wrong path");
        }
    };
    EXPECT_EQ(outcome("file.ini"), "items 1");
    // A link is followed to its regular file, and a dangling link loads like a missing file.
    EXPECT_EQ(outcome("link.ini"), "items 1");
    EXPECT_EQ(outcome("missing.ini"), "none");
    EXPECT_EQ(outcome("dangling.ini"), "none");
    EXPECT_EQ(outcome("folder.ini"),
              "CannotOpen " + dir.file("folder.ini") + " / " + std::to_string(EISDIR));
    // A FIFO is refused with kNotRegularFile, not by the open's own errno, while a folder reports
    // EISDIR.
    EXPECT_EQ(outcome("pipe.ini"), "CannotOpen " + dir.file("pipe.ini") + " / " +
                                       std::to_string(SettingsError::kNotRegularFile));
}

TEST(HistoryLoadError, UnreadableFileNamesThePath) {
    TempDir dir;
    writeFile(dir.file("h.ini"), "a\r\n");
    // Mode 0200 only stops a user who is not root, so the load runs as an ordinary user. run.euid
    // confirms the load did not run as root.
    ASSERT_EQ(::chmod(dir.file("h.ini").c_str(), 0200), 0);
    test::giveToOrdinaryUser(dir.path());
    const test::OrdinaryRun run = test::asOrdinaryUser([&] {
        try {
            return "loaded " + std::to_string(HistoryFile(dir.file("h.ini")).load()->items.size());
        } catch (const SettingsError& e) {
            return test::factsOf(e) + " / " + std::to_string(e.error());
        }
    });
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, "CannotOpen " + dir.file("h.ini") + " / " + std::to_string(EACCES));
}

// ---- Saving --------------------------------------------------------------

struct SaveRow {
    const char* name;
    friend void PrintTo(const SaveRow& row, std::ostream* os) { *os << row.name; }
    Items items;
    std::string content;
};

class HistorySave : public ::testing::TestWithParam<SaveRow> {};

TEST_P(HistorySave, WritesEveryItemWithCrLf) {
    TempDir dir;
    // The old content is longer than any row's output, so bytes left over from it would show if
    // the file were not replaced whole.
    writeFile(dir.file("h.ini"), "an older and longer content\r\nthat must go\r\n");
    HistoryFile file(dir.file("h.ini"));
    file.save(GetParam().items);
    EXPECT_EQ(readFile(dir.file("h.ini")), GetParam().content);
}

// An item is cut at its first CR, LF or NUL: "a\r\nb" is saved as "a", and "a\0b" as "a". Empty
// and repeated items are each written as their own line.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistorySave,
    ::testing::Values(
        SaveRow{"EmptyListGivesZeroBytes", {}, ""},
        SaveRow{"ItemsInOrder", {"/b", "/a"}, "/b\r\n/a\r\n"},
        SaveRow{"EmptyAndRepeatedItemsKept", {"x", "", "x"}, "x\r\n\r\nx\r\n"},
        SaveRow{"OneEmptyItem", {""}, "\r\n"},
        SaveRow{"ItemCutAtLineBreak", {"a\r\nb", "c\nd", "e\rf", "g"}, "a\r\nc\r\ne\r\ng\r\n"},
        SaveRow{"ItemCutAtNul", {std::string("a\0b", 3)}, "a\r\n"}),
    test::RowName());

TEST(HistorySave, CreatesAMissingFileAndLoadsBackTheSameItems) {
    TempDir dir;
    // Empty, padded, repeated and non-UTF-8 items all round-trip unchanged, so load and save agree
    // byte for byte.
    const Items items = {"/home/u/a b.bin", "", "  spaced  ", "/home/u/a b.bin", "\xC0\xE1\x98"};
    HistoryFile file(dir.file("new.ini"));
    file.save(items);
    EXPECT_EQ(file.load().value().items, items);
}

struct SaveFailRow {
    const char* name;
    friend void PrintTo(const SaveFailRow& row, std::ostream* os) { *os << row.name; }
    std::string (*prepare)(const TempDir& dir);  // returns the path to save to
    Items items;
    bool namesPath;           // CannotCreate, else WriteError
    long fileSizeLimit = -1;  // bytes a file may grow to, as on a full disk
};

class HistorySaveFailure : public ::testing::TestWithParam<SaveFailRow> {};

TEST_P(HistorySaveFailure, ReportsTheError) {
    const SaveFailRow& row = GetParam();
    TempDir dir;
    const std::string path = row.prepare(dir);
    // The facts the error must have: CannotCreate when the file cannot be opened for writing, or
    // WriteError when writing fails.
    const std::string expected = (row.namesPath ? "CannotCreate " : "WriteError ") + path;
    std::error_code ec;
    // The error_code overload keeps a missing path from throwing. Only a regular file gets old
    // content to check afterwards, and since a link to /dev/null is not one, that row is not
    // written.
    const bool existed = std::filesystem::is_regular_file(path, ec);
    if (existed) writeFile(path, "old\r\n");
    // The size limit applies only inside the child. Keeping root makes the folder, FIFO and device
    // rows fail on the file's type, not on rights. The ten-second timeout turns a save that blocks
    // into a signal description.
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            try {
                HistoryFile(path).save(row.items);
                return "no error";
            } catch (const SettingsError& e) {
                // The empty text means the failure had exactly the expected facts.
                return test::factsOf(e) == expected
                           ? ""
                           : std::string("error text: ") + test::factsOf(e);
            }
        },
        {.ordinaryUser = false, .fileSizeLimit = row.fileSizeLimit, .timeoutSeconds = 10});
    EXPECT_EQ(outcome, "");
    if (existed) {
        EXPECT_EQ(readFile(path), "old\r\n") << "a failed save keeps the old file";
    }
}

// In DiskFull the two items need "a\r\nb\r\n", which is six bytes. With a limit of 3, only "a\r\n"
// fits, and the next write fails with EFBIG, so a WriteError is raised and not CannotCreate. All
// the other rows fail before any byte is written.
INSTANTIATE_TEST_SUITE_P(
    Rows, HistorySaveFailure,
    ::testing::Values(SaveFailRow{"FolderMissing",
                                  [](const TempDir& d) { return d.file("gone/Files1.ini"); },
                                  {"a"},
                                  true},
                      SaveFailRow{"PathIsAFolder",
                                  [](const TempDir& d) {
                                      std::filesystem::create_directory(d.file("Files1.ini"));
                                      return d.file("Files1.ini");
                                  },
                                  {"a"},
                                  true},
                      SaveFailRow{"PathIsAFifo",
                                  [](const TempDir& d) {
                                      if (::mkfifo(d.file("Files1.ini").c_str(), 0600) != 0)
                                          throw std::runtime_error("mkfifo");
                                      return d.file("Files1.ini");
                                  },
                                  {"a"},
                                  true},
                      SaveFailRow{"PathIsADevice",
                                  [](const TempDir& d) {
                                      std::filesystem::create_symlink("/dev/null",
                                                                      d.file("Files1.ini"));
                                      return d.file("Files1.ini");
                                  },
                                  {"a"},
                                  true},
                      SaveFailRow{"DiskFull",
                                  [](const TempDir& d) {
                                      writeFile(d.file("Files1.ini"), "");
                                      return d.file("Files1.ini");
                                  },
                                  {"a", "b"},
                                  false,
                                  3}),
    test::RowName());

// A FIFO that nobody writes is refused at once, not waited for.
TEST(HistoryLoadError, FifoIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("h.ini").c_str(), 0600), 0);
    // Opening a FIFO that has no writer could wait forever. The timeout turns such a wait into a
    // signal description, so only a refusal raised at once passes.
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            try {
                (void)HistoryFile(dir.file("h.ini")).load();
                return "no error";
            } catch (const SettingsError& e) {
                return test::factsOf(e) == "CannotOpen " + dir.file("h.ini")
                           ? ""
                           : std::string("error text: ") + test::factsOf(e);
            }
        },
        {.ordinaryUser = false, .timeoutSeconds = 10});
    EXPECT_EQ(outcome, "");
}

TEST(HistorySaveProtected, WriteProtectedFileKeepsItsContent) {
    TempDir dir;
    writeFile(dir.file("h.ini"), "old\r\n");
    // Mode 0444 does not stop root, so the save runs as an ordinary user. It must fail as
    // CannotCreate and leave "old\r\n" in place.
    ASSERT_EQ(::chmod(dir.file("h.ini").c_str(), 0444), 0);
    test::giveToOrdinaryUser(dir.path());
    const test::OrdinaryRun run = test::asOrdinaryUser([&] {
        try {
            HistoryFile(dir.file("h.ini")).save({"new"});
            return std::string("saved");
        } catch (const SettingsError& e) {
            return test::factsOf(e);
        }
    });
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, "CannotCreate " + dir.file("h.ini"));
    EXPECT_EQ(readFile(dir.file("h.ini")), "old\r\n");
}

// A limit of 0 makes any written byte fail. An empty list writes none, so the save succeeds and
// leaves an empty file in place of "old\r\n".
TEST(HistorySaveDiskFull, EmptyListWritesNothingAndSucceeds) {
    TempDir dir;
    writeFile(dir.file("h.ini"), "old\r\n");
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            HistoryFile(dir.file("h.ini")).save({});
            return "";
        },
        {.ordinaryUser = false, .fileSizeLimit = 0});
    EXPECT_EQ(outcome, "");
    EXPECT_EQ(readFile(dir.file("h.ini")), "");
}

}  // namespace
}  // namespace kvirlon
