// The close killed at every write step of the three files, as a crash or a
// kill -9 would end it: afterwards every file holds either its old content
// or its new one, never less, and the next start clears what the killed
// save left behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "atomicreplace.h"
#include "filedescriptor.h"
#include "ordinaryuser.h"
#include "rowname.h"
#include "settings.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using test::readFile;
using test::TempDir;
using test::writeFile;

constexpr const char* kNames[] = {"lurven.ini", "Files1.ini", "Files2.ini"};

SettingsState newState() {
    SettingsState state;
    state.file1 = "/new/Файл 1.bin";
    state.file2 = "/new/数据.bin";
    state.report = "/new/report.txt";
    state.hex = false;
    state.toPane = false;
    state.history1 = {"/new/a", "/new/b"};
    state.history2 = {"/new/c"};
    return state;
}

void writeOldFiles(const TempDir& dir) {
    writeFile(dir.file("lurven.ini"),
              "; mine\r\n[FILES]\r\nFile1=/old/1\r\nFile2=/old/2\r\n[ANY]\r\nYesBIN=0\r\n");
    writeFile(dir.file("Files1.ini"), "/old/x\r\n/old/y\r\n");
    writeFile(dir.file("Files2.ini"), "\xEF\xBB\xBF/old/z\r\n");
}

// Runs the close in a child that ends itself, as if killed, just before the
// step numbered `killAt` (counting every step of the three files from 0).
// True when the child was killed, false when the save ran to its end first.
bool saveKilledAt(const std::string& dir, int killAt) {
    const pid_t child = ::fork();
    if (child == 0) {
        int step = 0;
        AtomicReplace::setFaultHook([&](AtomicReplace::Step, const std::string&) {
            if (step++ == killAt) ::_exit(3);
            return 0;
        });
        SettingsState state;
        const SettingsSession session = LoadSettings(dir, state);
        state = newState();
        try {
            SaveSettings(dir, state, session);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        throw std::runtime_error("the saving child did not end as planned");
    if (WEXITSTATUS(status) == 2) throw std::runtime_error("the save failed");
    return WEXITSTATUS(status) == 3;
}

TEST(SettingsCrashConsistency, EveryFileIsOldOrNewAfterAKillAtEveryWriteStep) {
    // The contents before and after a close that is not interrupted.
    TempDir reference;
    writeOldFiles(reference);
    std::vector<std::string> before;
    for (const char* name : kNames) before.push_back(readFile(reference.file(name)));
    ASSERT_FALSE(saveKilledAt(reference.path(), -1));
    std::vector<std::string> after;
    for (const char* name : kNames) after.push_back(readFile(reference.file(name)));
    for (std::size_t i = 0; i < after.size(); ++i) ASSERT_NE(before[i], after[i]) << kNames[i];

    int killed = 0;
    for (int killAt = 0;; ++killAt) {
        TempDir dir;
        writeOldFiles(dir);
        if (!saveKilledAt(dir.path(), killAt)) break;
        ++killed;
        int newOnes = 0;
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            const std::string content = readFile(dir.file(kNames[i]));
            EXPECT_TRUE(content == before[i] || content == after[i])
                << kNames[i] << " after a kill at step " << killAt << ": " << content;
            newOnes += content == after[i];
        }
        // Files are replaced one after the other: the kill shows in order.
        for (std::size_t i = 0; i + 1 < std::size(kNames); ++i) {
            if (readFile(dir.file(kNames[i + 1])) == after[i + 1]) {
                EXPECT_EQ(readFile(dir.file(kNames[i])), after[i]) << "step " << killAt;
            }
        }

        // The next start reads whichever content is there and removes the
        // temporary file the killed save may have left.
        SettingsState state;
        EXPECT_TRUE(LoadSettings(dir.path(), state).failures.empty());
        EXPECT_EQ(state.file1, newOnes > 0 ? newState().file1 : "/old/1");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names.size(), 3u) << "step " << killAt << ": " << testing::PrintToString(names);
    }
    // Seven steps for each of the three files.
    EXPECT_EQ(killed, 21);
}

// The close on a full disk. The settings folder is a real file system of
// 64 KiB (tmpfs), mounted in a child of its own mount namespace so that
// nothing outside the test sees it, filled up to a few free pages before
// the close; the save that no longer fits fails with ENOSPC, names its
// file, keeps its old content, and so does every other file whose save
// failed too; the rest are saved (no temporary left). Where the
// child may not mount (a container without CAP_SYS_ADMIN, or no tmpfs), the
// same case runs on the test's own folder with the failure made by the
// fault hook at the write step of that file, and the test's name of the
// disk in the result shows which way it ran; the assertions are the same.
struct FullDiskRow {
    const char* name;
    int freePages;            // left free by the filler before the close
    std::size_t newItems;     // history1 of the close: 50 long items need two pages
    const char* failingFile;  // the file whose save no longer fits
    SettingsError::Failure failure;
};

class SettingsFullDisk : public ::testing::TestWithParam<FullDiskRow> {};

// Mounts a tmpfs of 64 KiB on `dir` in a mount namespace of this process
// alone; false (errno set) when that is not permitted here.
bool mountSmallTmpfs(const std::string& dir) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
}

// Fills the file system of `dir` and frees `freePages` pages of 4 KiB again.
void fillLeaving(const std::string& dir, int freePages) {
    const std::string filler = dir + "/filler";
    FileDescriptor fd = FileDescriptor::open(filler, O_WRONLY | O_CREAT, 0600);
    ASSERT_TRUE(fd.valid());
    const std::string page(4096, 'x');
    off_t size = 0;
    while (fd.writeAll(page)) size += 4096;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_GE(size, 4096 * freePages);
    ASSERT_EQ(::ftruncate(fd.get(), size - 4096 * freePages), 0);
}

TEST_P(SettingsFullDisk, KeepsTheOldFilesThatDidNotFitAndNamesTheFirst) {
    const FullDiskRow& row = GetParam();
    TempDir dir;
    const std::string outcome = test::runInChild(
        [&]() -> std::string {
            std::string disk = "tmpfs";
            if (!mountSmallTmpfs(dir.path())) {
                disk = std::string("fault hook (mount: ") + std::strerror(errno) + ")";
                const std::string failing = dir.file(row.failingFile);
                AtomicReplace::setFaultHook(
                    [failing](AtomicReplace::Step step, const std::string& target) {
                        return step == AtomicReplace::Step::Write && target == failing ? ENOSPC : 0;
                    });
            }
            writeOldFiles(dir);
            std::vector<std::string> before;
            for (const char* name : kNames) before.push_back(readFile(dir.file(name)));
            SettingsState state;
            const SettingsSession session = LoadSettings(dir.path(), state);
            if (disk == "tmpfs") fillLeaving(dir.path(), row.freePages);
            state = newState();
            for (std::size_t i = state.history1.size(); i < row.newItems; ++i)
                state.history1.push_back("/new/" + std::string(80, 'a') + std::to_string(i));
            std::string problems;
            std::vector<std::string> failed;
            try {
                SaveSettings(dir.path(), state, session);
                problems += " the save did not fail;";
            } catch (const SettingsError& e) {
                if (e.failure() != row.failure || e.error() != ENOSPC ||
                    e.path() != dir.file(row.failingFile))
                    problems += std::string(" failed with: ") + e.what() + ";";
                failed.push_back(e.path());
                for (const SettingsError& later : e.alsoFailed()) failed.push_back(later.path());
            }
            // Every file is tried: a file whose save failed keeps its old
            // content, every other one holds the new.
            for (std::size_t i = 0; i < std::size(kNames); ++i) {
                const bool failedHere =
                    std::find(failed.begin(), failed.end(), dir.file(kNames[i])) != failed.end();
                const std::string content = readFile(dir.file(kNames[i]));
                if (failedHere ? content != before[i] : content == before[i])
                    problems += std::string(" ") + kNames[i] + " holds: " + content + ";";
            }
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().filename().string().ends_with(".tmp"))
                    problems += " left " + entry.path().filename().string() + ";";
            return disk + problems;
        },
        test::ChildOptions{.ordinaryUser = false});
    RecordProperty("disk", outcome.starts_with("tmpfs") ? "tmpfs" : "fault hook");
    const bool hookRanClean = outcome.starts_with("fault hook (mount: ") &&
                              outcome.ends_with(")") && outcome.find(';') == std::string::npos;
    EXPECT_TRUE(outcome == "tmpfs" || hookRanClean) << outcome;
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsFullDisk,
                         ::testing::Values(FullDiskRow{"SettingsFileDoesNotFit", 0, 2, "lurven.ini",
                                                       SettingsError::Failure::UnableToWrite},
                                           FullDiskRow{"ListFileDoesNotFit", 1, 50, "Files1.ini",
                                                       SettingsError::Failure::WriteError}),
                         test::RowName());

}  // namespace
}  // namespace kvirlon
