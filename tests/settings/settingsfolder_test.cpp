/*
 * Tests where settings are kept. The program folder is used when the user can write in it and
 * others cannot; otherwise the choice is XDG_CONFIG_HOME/kvirlon or HOME/.config/kvirlon, created
 * with mode 0700 along with any missing parents. It also tests the helpers that tell system
 * folders and writable folders. Cases that must not run as the test's own user go through
 * runInChild, whose lambda returns an empty string on success or a short description of the
 * mismatch. The last case checks that the choice holds for the whole run, so a save that cannot
 * write fails in the chosen folder instead of moving elsewhere.
 */
#include "settingsfolder.h"

#include <gtest/gtest.h>

#include "rowname.h"

#include <sys/stat.h>
#include <filesystem>

#include "ordinaryuser.h"
#include "settings.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Keeps the sticky, setuid and setgid bits as well as the permissions, so 01777 reads back as
// 01777. It gives 0 for a missing path or one that is not a folder, so a plain file where a folder
// is expected fails the 0700 check.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? st.st_mode & 07777 : 0;
}

// Each case runs as an ordinary user in a fresh folder T that this user may
// write in, with T/prog as the program's folder and T/home as HOME.
struct FolderRow {
    const char* name;
    friend void PrintTo(const FolderRow& row, std::ostream* os) { *os << row.name; }
    // 0777, 01777 and 0775 let others or the group write, so those rows expect shared. 0555 is
    // only unwritable, so it falls through to the user folder without being called shared.
    unsigned programMode;  // of the program folder, which the case's user owns
    const char* xdg;       // XDG_CONFIG_HOME, "<T>" standing for T; nullptr: unset
    const char* expected;  // the chosen folder, "<T>" standing for T
    // Lists only folders the case itself must make, so folders that already exist, such as T/home,
    // are never checked for 0700.
    std::vector<const char*> createdPrivate;  // folders that must now exist, mode 0700
    bool shared = false;  // the program folder was passed over because others may write in it
};

class SettingsFolderChoice : public ::testing::TestWithParam<FolderRow> {};

// Replaces only the first "<T>". Texts without it, such as "rel/cfg" or "", come back unchanged.
// For example, "<T>/xdg" with T=/tmp/q gives "/tmp/q/xdg".
std::string inTemp(const char* text, const std::string& temp) {
    std::string s = text;
    if (const auto at = s.find("<T>"); at != std::string::npos) s.replace(at, 3, temp);
    return s;
}

TEST_P(SettingsFolderChoice, PicksAndCreatesTheFolder) {
    const FolderRow& row = GetParam();
    TempDir temp;
    const std::string t = temp.path();
    std::filesystem::create_directory(t + "/prog");
    std::filesystem::create_directory(t + "/home");
    // The child may write everywhere here; prog is its own, with the row's mode.
    ::chmod(t.c_str(), 0777);
    ::chmod((t + "/home").c_str(), 0777);
    // Prog is handed over before its mode is set, so the row's mode applies to a folder the child
    // owns.
    test::giveToOrdinaryUser(t + "/prog");
    ::chmod((t + "/prog").c_str(), row.programMode);
    // Kept outside the lambda so its c_str() stays valid in the child. A null row.xdg still passes
    // nullptr, which differs from the empty-string row, where the variable is set but empty.
    const std::string xdg = row.xdg ? inTemp(row.xdg, t) : "";

    std::string chosen;
    const std::string outcome = test::runInChild([&]() -> std::string {
        // The program folder is passed with a final slash. The Choice gives both the folder and
        // whether the program folder was passed over as shared.
        const SettingsFolder::Choice got = SettingsFolder::decide(
            t + "/prog/", row.xdg ? xdg.c_str() : nullptr, (t + "/home").c_str());
        // Checked before the folder, so a wrong shared flag is reported even when the folder is
        // right.
        if (got.programFolderShared != row.shared)
            return got.programFolderShared ? "called shared" : "not called shared";
        return got.folder == inTemp(row.expected, t) ? "" : "chose " + got.folder;
    });
    EXPECT_EQ(outcome, "");
    // Checked from the parent after the child has finished. Each listed folder must exist as a
    // folder with mode exactly 0700.
    for (const char* folder : row.createdPrivate)
        EXPECT_EQ(modeOf(inTemp(folder, t)), 0700u) << folder;
    // Nothing is left in the program's folder by the test for writing.
    EXPECT_TRUE(std::filesystem::is_empty(t + "/prog"));
}

// In ReadOnlyProgramFolderUsesXdg, T/xdg does not exist, so both it and kvirlon must be made 0700.
// XdgWithFinalSlash and XdgEmptyUsesHomeConfig list only the last folder, so only its mode is
// checked. A relative XDG value falls back to HOME/.config, like an unset one.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsFolderChoice,
    ::testing::Values(
        FolderRow{"WritableProgramFolder", 0755, "<T>/xdg", "<T>/prog/", {}},
        FolderRow{"ProgramFolderOthersWriteIn",
                  0777,
                  "<T>/xdg",
                  "<T>/xdg/kvirlon/",
                  {"<T>/xdg/kvirlon"},
                  true},
        FolderRow{"StickyProgramFolderLikeTmp",
                  01777,
                  "<T>/xdg",
                  "<T>/xdg/kvirlon/",
                  {"<T>/xdg/kvirlon"},
                  true},
        FolderRow{"ProgramFolderItsGroupWritesIn",
                  0775,
                  nullptr,
                  "<T>/home/.config/kvirlon/",
                  {"<T>/home/.config/kvirlon"},
                  true},
        FolderRow{"ReadOnlyProgramFolderUsesXdg",
                  0555,
                  "<T>/xdg",
                  "<T>/xdg/kvirlon/",
                  {"<T>/xdg", "<T>/xdg/kvirlon"}},
        FolderRow{"XdgWithFinalSlash", 0555, "<T>/xdg/", "<T>/xdg/kvirlon/", {"<T>/xdg/kvirlon"}},
        FolderRow{"DeepXdgCreatedWithParents",
                  0555,
                  "<T>/a/b/c",
                  "<T>/a/b/c/kvirlon/",
                  {"<T>/a", "<T>/a/b", "<T>/a/b/c", "<T>/a/b/c/kvirlon"}},
        FolderRow{"XdgUnsetUsesHomeConfig",
                  0555,
                  nullptr,
                  "<T>/home/.config/kvirlon/",
                  {"<T>/home/.config", "<T>/home/.config/kvirlon"}},
        FolderRow{"XdgEmptyUsesHomeConfig",
                  0555,
                  "",
                  "<T>/home/.config/kvirlon/",
                  {"<T>/home/.config/kvirlon"}},
        FolderRow{"XdgRelativeIsIgnored",
                  0555,
                  "rel/cfg",
                  "<T>/home/.config/kvirlon/",
                  {"<T>/home/.config/kvirlon"}}),
    test::RowName());

// The folder already exists with mode 0755. Choosing it must not tighten that mode.
TEST(SettingsFolderChoice, ExistingFoldersKeepTheirMode) {
    TempDir temp;
    const std::string t = temp.path();
    std::filesystem::create_directories(t + "/xdg/kvirlon");
    ::chmod((t + "/xdg/kvirlon").c_str(), 0755);
    // An empty program folder and a null HOME leave XDG as the only candidate.
    EXPECT_EQ(SettingsFolder::choose("", (t + "/xdg").c_str(), nullptr), t + "/xdg/kvirlon/");
    EXPECT_EQ(modeOf(t + "/xdg/kvirlon"), 0755u);
}

// With no usable XDG or HOME, the program folder is returned even though it does not exist. A
// slash is added only when one is missing.
TEST(SettingsFolderChoice, WithoutAnyFolderTheProgramFolderStays) {
    EXPECT_EQ(SettingsFolder::choose("/nonexistent/bin", nullptr, nullptr), "/nonexistent/bin/");
    // "relative" is not absolute and HOME is empty, so neither yields a user folder.
    EXPECT_EQ(SettingsFolder::choose("/nonexistent/bin/", "relative", ""), "/nonexistent/bin/");
    EXPECT_EQ(SettingsFolder::userFolder(nullptr, nullptr), "");
}

struct SystemRow {
    const char* name;
    friend void PrintTo(const SystemRow& row, std::ostream* os) { *os << row.name; }
    const char* folder;
    bool system;
};

class SettingsFolderSystem : public ::testing::TestWithParam<SystemRow> {};

// Matches whole leading path components. /usr and /opt/kvirlon/bin count, but /usrdata, /optional
// and /home/u/usr/bin do not. Neither / nor the empty string counts.
TEST_P(SettingsFolderSystem, TellsTheInstalledSystemsFolders) {
    EXPECT_EQ(SettingsFolder::isSystemFolder(GetParam().folder), GetParam().system);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsFolderSystem,
    ::testing::Values(SystemRow{"UsrBin", "/usr/bin", true},
                      SystemRow{"UsrLocalBinWithSlash", "/usr/local/bin/", true},
                      SystemRow{"Bin", "/bin", true}, SystemRow{"Sbin", "/sbin/", true},
                      SystemRow{"Lib64", "/lib64/kvirlon", true},
                      SystemRow{"Opt", "/opt/kvirlon/bin", true}, SystemRow{"Usr", "/usr", true},
                      SystemRow{"HomeFolderNamedUsr", "/home/u/usr/bin", false},
                      SystemRow{"UsrAsAPrefixOnly", "/usrdata/bin", false},
                      SystemRow{"Optional", "/optional", false},
                      SystemRow{"Library", "/library/bin", false},
                      SystemRow{"Tmp", "/tmp/k", false}, SystemRow{"Root", "/", false},
                      SystemRow{"Empty", "", false}),
    test::RowName());

// Root may write in /usr/bin; the settings still go to the user's folder.
TEST(SettingsFolderChoice, WritableSystemFolderIsPassedOver) {
    TempDir temp;
    const std::string xdg = temp.path() + "/xdg";
    // The expected result is XDG/kvirlon/, so a folder that counts as a system folder is passed
    // over even for a user who can write in it.
    EXPECT_EQ(SettingsFolder::choose("/usr/bin", xdg.c_str(), nullptr), xdg + "/kvirlon/");
}

struct WritableRow {
    const char* name;
    friend void PrintTo(const WritableRow& row, std::ostream* os) { *os << row.name; }
    unsigned mode;  // of the folder, owned by the test's user
    bool writable;  // for an ordinary user who does not own it (as root) or does (otherwise)
};

class SettingsFolderWritable : public ::testing::TestWithParam<WritableRow> {};

// The temp folder is set to 0755 so the ordinary user in the child can reach f. Only f's mode then
// decides the answer.
TEST_P(SettingsFolderWritable, AsAnOrdinaryUser) {
    TempDir temp;
    const std::string folder = temp.file("f");
    std::filesystem::create_directory(folder);
    ::chmod(temp.path().c_str(), 0755);
    ::chmod(folder.c_str(), GetParam().mode);
    const std::string outcome = test::runInChild([&]() -> std::string {
        return SettingsFolder::isWritable(folder) == GetParam().writable ? "" : "wrong answer";
    });
    EXPECT_EQ(outcome, "");
    // The check must leave nothing behind in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsFolderWritable,
                         ::testing::Values(WritableRow{"Open", 0777, true},
                                           WritableRow{"ReadOnly", 0555, false},
                                           WritableRow{"NoAccess", 0, false}),
                         test::RowName());

TEST(SettingsFolderWritable, MissingFolderOrAFile) {
    TempDir temp;
    writeFile(temp.file("plain"), "x");
    // A missing path and a plain file are both not writable folders.
    EXPECT_FALSE(SettingsFolder::isWritable(temp.file("gone")));
    EXPECT_FALSE(SettingsFolder::isWritable(temp.file("plain")));
}

// Decided once at start: when the chosen program folder becomes read-only
// before the close, the save names that folder's file; nothing moves.
TEST(SettingsFolderChoice, FolderThatBecomesReadOnlyFailsTheSaveThere) {
    TempDir temp;
    const std::string prog = temp.file("prog");
    ::chmod(temp.path().c_str(), 0777);
    const std::string home = temp.file("home");
    std::filesystem::create_directory(home);
    ::chmod(home.c_str(), 0777);

    const std::string outcome = test::runInChild([&]() -> std::string {
        // Made by the child, so that it may take its own write access away.
        if (::mkdir(prog.c_str(), 0700) != 0) return "mkdir failed";
        const std::string folder = SettingsFolder::choose(prog, nullptr, home.c_str());
        if (folder != prog + "/") return "chose " + folder;
        SettingsState state;
        // Loads from the chosen folder before its mode changes, as at program start.
        LoadSettings(folder, state);
        ::chmod(prog.c_str(), 0555);
        try {
            SaveSettings(folder, state);
            return "saved";
        } catch (const SettingsError& e) {
            // The failure must be UnableToWrite and must name lurven.ini in prog. Any other
            // failure or path is reported with the error's text.
            if (e.failure() != SettingsError::Failure::UnableToWrite ||
                e.path() != prog + "/lurven.ini")
                return std::string("error text: ") + e.what();
        }
        return "";
    });
    EXPECT_EQ(outcome, "");
    EXPECT_TRUE(std::filesystem::is_empty(prog));
    // No user folder was created, which shows the save did not fall back to HOME/.config.
    EXPECT_FALSE(std::filesystem::exists(home + "/.config"));
}

}  // namespace
}  // namespace kvirlon
