#include "historyfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include "childrun.h"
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
    EXPECT_EQ(HistoryFile(dir.file("h.ini")).load(), GetParam().items);
}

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
        LoadRow{"NulEndsTheContent", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
        LoadRow{"NulAtTheStart", std::string("\0a\r\n", 4), {}},
        LoadRow{
            "NoTrimmingNoDeduplication", "  a  \r\n\tb\r\n  a  \r\n", {"  a  ", "\tb", "  a  "}},
        LoadRow{"BytesKept", "\xCF\xF3\xF2\x98\r\n", {"\xCF\xF3\xF2\x98"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistoryLoadSize, SeventyLinesLoadWhole) {
    TempDir dir;
    std::string content;
    for (int i = 0; i < 70; ++i) content += "/data/file" + std::to_string(i) + "\r\n";
    writeFile(dir.file("h.ini"), content);
    const Items items = HistoryFile(dir.file("h.ini")).load();
    ASSERT_EQ(items.size(), 70u);
    EXPECT_EQ(items.front(), "/data/file0");
    EXPECT_EQ(items.back(), "/data/file69");
}

TEST(HistoryLoadError, FileThatCannotBeOpenedNamesThePath) {
    TempDir dir;
    try {
        HistoryFile(dir.file("missing.ini")).load();
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.file("missing.ini"));
    }
}

TEST(HistoryLoadError, UnreadableFileNamesThePath) {
    if (test::runningAsRoot()) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    writeFile(dir.file("h.ini"), "a\r\n");
    ::chmod(dir.file("h.ini").c_str(), 0200);
    try {
        HistoryFile(dir.file("h.ini")).load();
        FAIL() << "no error";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.file("h.ini"));
    }
}

TEST(HistoryExists, OnlyForRegularFiles) {
    TempDir dir;
    writeFile(dir.file("file.ini"), "");
    std::filesystem::create_directory(dir.file("folder.ini"));
    std::filesystem::create_symlink("file.ini", dir.file("link.ini"));
    std::filesystem::create_symlink("gone.ini", dir.file("dangling.ini"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);

    EXPECT_TRUE(HistoryFile(dir.file("file.ini")).exists());
    EXPECT_TRUE(HistoryFile(dir.file("link.ini")).exists());
    EXPECT_FALSE(HistoryFile(dir.file("missing.ini")).exists());
    EXPECT_FALSE(HistoryFile(dir.file("folder.ini")).exists());
    EXPECT_FALSE(HistoryFile(dir.file("dangling.ini")).exists());
    EXPECT_FALSE(HistoryFile(dir.file("pipe.ini")).exists());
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
    writeFile(dir.file("h.ini"), "an older and longer content\r\nthat must go\r\n");
    HistoryFile file(dir.file("h.ini"));
    file.save(GetParam().items);
    EXPECT_EQ(readFile(dir.file("h.ini")), GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HistorySave,
    ::testing::Values(
        SaveRow{"EmptyListGivesZeroBytes", {}, ""},
        SaveRow{"ItemsInOrder", {"/b", "/a"}, "/b\r\n/a\r\n"},
        SaveRow{"EmptyAndRepeatedItemsKept", {"x", "", "x"}, "x\r\n\r\nx\r\n"},
        SaveRow{"OneEmptyItem", {""}, "\r\n"},
        SaveRow{"ItemCutAtLineBreak", {"a\r\nb", "c\nd", "e\rf", "g"}, "a\r\nc\r\ne\r\ng\r\n"},
        SaveRow{"ItemCutAtNul", {std::string("a\0b", 3)}, "a\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HistorySave, CreatesAMissingFileAndLoadsBackTheSameItems) {
    TempDir dir;
    const Items items = {"/home/u/a b.bin", "", "  spaced  ", "/home/u/a b.bin", "\xC0\xE1\x98"};
    HistoryFile file(dir.file("new.ini"));
    file.save(items);
    EXPECT_EQ(file.load(), items);
}

struct SaveFailRow {
    const char* name;
    friend void PrintTo(const SaveFailRow& row, std::ostream* os) { *os << row.name; }
    std::string (*prepare)(const TempDir& dir);  // returns the path to save to
    Items items;
    bool namesPath;           // "Cannot create file <path>", else "Stream write error"
    long fileSizeLimit = -1;  // bytes a file may grow to, as on a full disk
};

class HistorySaveFailure : public ::testing::TestWithParam<SaveFailRow> {};

TEST_P(HistorySaveFailure, ReportsTheError) {
    const SaveFailRow& row = GetParam();
    TempDir dir;
    const std::string path = row.prepare(dir);
    const std::string expected =
        row.namesPath ? "Cannot create file " + path : "Stream write error";
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            try {
                HistoryFile(path).save(row.items);
                return "no error";
            } catch (const SettingsError& e) {
                return e.what() == expected ? "" : std::string("error text: ") + e.what();
            }
        },
        {.ordinaryUser = false, .fileSizeLimit = row.fileSizeLimit, .timeoutSeconds = 10});
    EXPECT_EQ(outcome, "");
}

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
                                  [](const TempDir& d) { return d.file("Files1.ini"); },
                                  {"a", "b"},
                                  false,
                                  3}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO that nobody writes is refused at once, not waited for.
TEST(HistoryLoadError, FifoIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("h.ini").c_str(), 0600), 0);
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            try {
                HistoryFile(dir.file("h.ini")).load();
                return "no error";
            } catch (const SettingsError& e) {
                return e.what() == "Cannot open file " + dir.file("h.ini")
                           ? ""
                           : std::string("error text: ") + e.what();
            }
        },
        {.ordinaryUser = false, .timeoutSeconds = 10});
    EXPECT_EQ(outcome, "");
}

TEST(HistorySaveProtected, WriteProtectedFileKeepsItsContent) {
    if (test::runningAsRoot()) GTEST_SKIP() << "root may write here";
    TempDir dir;
    writeFile(dir.file("h.ini"), "old\r\n");
    ::chmod(dir.file("h.ini").c_str(), 0444);
    EXPECT_THROW(HistoryFile(dir.file("h.ini")).save({"new"}), SettingsError);
    EXPECT_EQ(readFile(dir.file("h.ini")), "old\r\n");
}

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
