/*
 * Tests AtomicReplace::replace, which puts new content under a file's name by writing a temporary
 * beside it and renaming it over the file, and removeStale, which deletes temporaries left for a
 * file. The checks cover content, mode, a changed inode, symbolic-link chains, hard links, folders
 * and permissions. A fault hook makes a chosen step fail with a given errno, so each failure
 * reports its step and error and leaves either the old or the new content whole. Listing the
 * folder after each test confirms that no temporary remains.
 */
#include "atomicreplace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "ordinaryuser.h"
#include "rowname.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::readFile;
using test::TempDir;
using Step = AtomicReplace::Step;

// Sorted, so comparisons don't depend on directory iteration order; dot-named temporaries are
// listed too.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicReplaceTest : public ::testing::Test {
protected:
    // The hook is set through the class, not an instance, so it would stay in force for later
    // tests unless it is cleared here.
    void TearDown() override { AtomicReplace::setFaultHook(nullptr); }
    TempDir dir;
};

TEST_F(AtomicReplaceTest, ReplacesContentKeepsModeAndLeavesNoTemporary) {
    const std::string file = dir.write("Files1.ini", "old\r\n");
    // An unusual mode such as 0640 shows that the old mode was kept rather than a creation default
    // applied.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    ASSERT_TRUE(AtomicReplace::replace(file, "new\r\n"));
    EXPECT_EQ(readFile(file), "new\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // A new inode shows that the file was replaced by rename, not rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's name";
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Files1.ini"});
}

TEST_F(AtomicReplaceTest, CreatesAMissingFileWithTheUsualMode) {
    // Fixing the umask makes the expected 0644 independent of the runner's umask; it is restored
    // before the ASSERT, which could otherwise return early and leave it changed.
    const mode_t mask = ::umask(022);
    const auto result = AtomicReplace::replace(dir.file("new.ini"), "x");
    ::umask(mask);
    ASSERT_TRUE(result);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(readFile(dir.file("new.ini")), "x");
}

TEST_F(AtomicReplaceTest, ALinkStaysALinkAndTheEndOfItsChainIsReplaced) {
    std::filesystem::create_directory(dir.file("real"));
    dir.write("real/target.ini", "old");
    // The chain runs Files2.ini to middle to real/target.ini; relative targets resolve from each
    // link's own folder.
    std::filesystem::create_symlink("real/target.ini", dir.file("middle"));
    std::filesystem::create_symlink("middle", dir.file("Files2.ini"));

    ASSERT_TRUE(AtomicReplace::replace(dir.file("Files2.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Files2.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("middle")));
    EXPECT_EQ(readFile(dir.file("real/target.ini")), "new");
    // Neither link is replaced by a regular file, and no temporary is left in either folder.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"Files2.ini", "middle", "real"}));
    EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"target.ini"});
}

TEST_F(AtomicReplaceTest, ABrokenLinkIsAFailureAndNothingIsCreated) {
    std::filesystem::create_symlink("nowhere/x.ini", dir.file("Files1.ini"));
    const auto result = AtomicReplace::replace(dir.file("Files1.ini"), "new");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.step, Step::Resolve);
    // The dangling chain fails while being resolved, before anything is opened or created.
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Files1.ini"});
}

TEST_F(AtomicReplaceTest, AHardLinkIsDetachedAndKeepsTheOldContent) {
    const std::string file = dir.write("lurven.ini", "old");
    ASSERT_EQ(::link(file.c_str(), dir.file("other").c_str()), 0);
    ASSERT_TRUE(AtomicReplace::replace(file, "new"));
    EXPECT_EQ(readFile(file), "new");
    // The rename gives the name a new inode, so the other hard link still holds the old one.
    EXPECT_EQ(readFile(dir.file("other")), "old");
}

TEST_F(AtomicReplaceTest, AFolderIsNotReplaced) {
    std::filesystem::create_directory(dir.file("Files1.ini"));
    const auto result = AtomicReplace::replace(dir.file("Files1.ini"), "new");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.step, Step::Open);
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Files1.ini")));
}

TEST_F(AtomicReplaceTest, AWriteProtectedFileIsRefusedAndKept) {
    const std::string file = dir.write("lurven.ini", "old");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    // Root ignores permission bits, so the refusal is only observable as an ordinary user; the
    // outcome comes back as a string, and euid confirms the switch really happened.
    test::giveToOrdinaryUser(dir.path());
    const auto run = test::asOrdinaryUser([&] {
        const auto result = AtomicReplace::replace(file, "new");
        return std::to_string(result.ok) + " step " + std::to_string(int(result.step)) + " " +
               std::to_string(result.error == EACCES);
    });
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, "0 step " + std::to_string(int(Step::Open)) + " 1");
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"lurven.ini"});
}

// ---- a failure at each step ----

struct StepFailure {
    const char* name;
    Step step;
    int error;
    const char* contentAfter;  // the rename is the moment the new content counts
};

using test::PrintTo;

class AtomicReplaceStep : public AtomicReplaceTest,
                          public ::testing::WithParamInterface<StepFailure> {};

TEST_P(AtomicReplaceStep, FailureTellsItsStepAndErrnoAndLeavesOldOrNewWhole) {
    const std::string file = dir.write("Files1.ini", "old content\r\n");
    std::vector<Step> seen;
    // The hook sees every step in order; returning a nonzero errno fails that step, and returning
    // 0 lets it proceed.
    AtomicReplace::setFaultHook([&](Step step, const std::string& target) {
        EXPECT_EQ(target, file);
        seen.push_back(step);
        return step == GetParam().step ? GetParam().error : 0;
    });
    const auto result = AtomicReplace::replace(file, "new content\r\n");
    EXPECT_FALSE(result);
    EXPECT_EQ(result.step, GetParam().step);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(seen.back(), GetParam().step) << "nothing after the failed step";
    // Every step up to and including Rename leaves the old content; only SyncFolder comes after
    // the rename, so the new content has already replaced it.
    EXPECT_EQ(readFile(file), GetParam().contentAfter);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Files1.ini"})
        << "the temporary file is removed";
}

INSTANTIATE_TEST_SUITE_P(
    AtomicReplace, AtomicReplaceStep,
    ::testing::Values(StepFailure{"Resolve", Step::Resolve, ELOOP, "old content\r\n"},
                      StepFailure{"Open", Step::Open, EACCES, "old content\r\n"},
                      StepFailure{"CreateTemporary", Step::CreateTemporary, EROFS,
                                  "old content\r\n"},
                      StepFailure{"WriteDiskFull", Step::Write, ENOSPC, "old content\r\n"},
                      StepFailure{"Sync", Step::Sync, EIO, "old content\r\n"},
                      StepFailure{"Rename", Step::Rename, EXDEV, "old content\r\n"},
                      StepFailure{"SyncFolder", Step::SyncFolder, EIO, "new content\r\n"}),
    test::RowName());

// ---- temporaries left by a crash ----

TEST_F(AtomicReplaceTest, RemoveStaleTakesOnlyTheFilesOwnTemporariesOfEndedProcesses) {
    // A process id that no process has: one of a child that has ended.
    const pid_t child = ::fork();
    // The child leaves with _exit so that no test-framework exit handlers run in it; waitpid reaps
    // it so its id belongs to no process.
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    // The test's parent is alive throughout, so its id marks a temporary whose writer may still be
    // running.
    const std::string alive = std::to_string(::getppid());

    // The stale name is "." + file + "." + pid + "-" + number + ".tmp"; each kept entry breaks
    // exactly one part of that pattern or belongs to a live process.
    const std::vector<std::string> kept = {
        "." + std::string("Files1.ini.") + alive + "-0.tmp",  // its writer may still run
        ".Files1.ini." + dead + "-0.tmp.bak",                 // not the pattern
        ".Files1.ini.x" + dead + "-0.tmp",
        ".Files1.ini." + dead + "-.tmp",
        "Files1.ini." + dead + "-0.tmp",
        ".Files2.ini." + dead + "-0.tmp",  // another file's
        "Files1.ini",
    };
    for (const std::string& name : kept) dir.write(name, "x");
    dir.write(".Files1.ini." + dead + "-0.tmp", "stale");
    dir.write(".Files1.ini." + dead + "-17.tmp", "stale");

    // Only the two entries matching the pattern with the ended child's id are removed and counted.
    EXPECT_EQ(AtomicReplace::removeStale(dir.file("Files1.ini")), 2);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
}

TEST_F(AtomicReplaceTest, RemoveStaleLooksBesideTheEndOfALink) {
    std::filesystem::create_directory(dir.file("real"));
    dir.write("real/lurven.ini", "x");
    std::filesystem::create_symlink("real/lurven.ini", dir.file("lurven.ini"));
    // The temporary sits beside the link's end, in real/, and carries this process's own id; it is
    // still removed, unlike the parent's id above.
    dir.write("real/.lurven.ini." + std::to_string(::getpid()) + "-3.tmp", "stale");
    EXPECT_EQ(AtomicReplace::removeStale(dir.file("lurven.ini")), 1);
    EXPECT_EQ(namesIn(dir.file("real")), std::vector<std::string>{"lurven.ini"});
}

}  // namespace
}  // namespace kvirlon
