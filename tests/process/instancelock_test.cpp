// The single-instance lock: held, released, dropped by a dying holder, and
// never taken in a folder that is not safely ours.
#include <gtest/gtest.h>

#include "rowname.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "instancelock.h"
#include "tempdir.h"

using kvirlon::test::PrintTo;

using kvirlon::InstanceLock;
using Result = InstanceLock::Result;

namespace {

// Each test gets a new fixture and so a new TempDir. folder() names an entry "lock" inside it that
// nothing creates beforehand, so the lock under test has to make that folder itself.
class InstanceLockTest : public ::testing::Test {
protected:
    // Every call returns the same path, so two InstanceLock objects built from it compete for one
    // lock.
    std::string folder() const { return dir_.file("lock"); }

    kvirlon::test::TempDir dir_;
};

}  // namespace

// Both objects live in this one process. The lock therefore has to conflict between two objects of
// the same process, not only between separate processes.
TEST_F(InstanceLockTest, SecondLockFailsWhileTheFirstIsHeldAndSucceedsAfterRelease) {
    InstanceLock first(folder());
    ASSERT_EQ(first.tryAcquire(), Result::Acquired);
    EXPECT_EQ(first.tryAcquire(), Result::Acquired);  // asking again changes nothing

    InstanceLock second(folder());
    // A refusal leaves the second object not holding anything.
    EXPECT_EQ(second.tryAcquire(), Result::HeldElsewhere);
    EXPECT_FALSE(second.held());

    // The second object retries without being rebuilt, so a refused object can acquire the lock
    // later.
    first.release();
    EXPECT_EQ(second.tryAcquire(), Result::Acquired);
}

// Leaving the inner scope destroys the holder without an explicit release(). The new object can
// acquire only if the destructor let go.
TEST_F(InstanceLockTest, DestructorReleases) {
    {
        InstanceLock first(folder());
        ASSERT_EQ(first.tryAcquire(), Result::Acquired);
    }
    InstanceLock second(folder());
    EXPECT_EQ(second.tryAcquire(), Result::Acquired);
}

// After acquiring, the folder must be a real directory, checked with lstat so that a link is not
// followed. Its permission bits must be exactly 0700, and instance.lock must hold the holder's
// process id as text.
TEST_F(InstanceLockTest, FolderIsPrivateAndFileNamesTheHolder) {
    InstanceLock lock(folder());
    ASSERT_EQ(lock.tryAcquire(), Result::Acquired);
    struct stat st {};
    ASSERT_EQ(::lstat(folder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masking with 0777 keeps only the permission bits and drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ifstream in(folder() + "/instance.lock");
    long pid = 0;
    in >> pid;
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
}

// SIGKILL gives the holder no chance to run destructors or call release(). The lock must therefore
// stop blocking as soon as its holder process is gone.
TEST_F(InstanceLockTest, LockOfAKilledHolderDoesNotBlock) {
    // The pipe is a handshake: the child reports whether it got the lock before the parent tries.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The object is built before fork, so the child's copy is the one that acquires. The parent's
    // copy is never used.
    InstanceLock childLock(folder());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports 'y' or 'n'. If the report cannot be written, it exits with status 2,
        // and the parent then fails to read a byte.
        const char ok = childLock.tryAcquire() == Result::Acquired ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
        // The child keeps the lock until it is killed. The loop covers pause() returning after a
        // handled signal.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    // The parent has closed its write end. If the child dies before writing, read returns 0 and
    // the assertion fails instead of hanging.
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');

    // While the child is alive, the lock counts as held elsewhere even though both copies came
    // from one object.
    InstanceLock mine(folder());
    EXPECT_EQ(mine.tryAcquire(), Result::HeldElsewhere);

    // The child is reaped before the retry, so the retry runs after the holder has fully exited.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.tryAcquire(), Result::Acquired);
}

// One way of preparing the lock folder that tryAcquire must refuse, together with the text
// problem() must contain for it.
struct UnsafeFolderCase {
    const char* name;
    // Prepares path (which does not exist yet) in a way that must be refused;
    // false when this machine cannot set the case up.
    bool (*prepare)(const std::string& path, const std::string& scratch);
    const char* problem;  // what problem() says after the folder's path
    // Lets gtest print a row by its name.
    friend void PrintTo(const UnsafeFolderCase& c, std::ostream* os) { *os << c.name; }
};

class UnsafeFolder : public InstanceLockTest,
                     public ::testing::WithParamInterface<UnsafeFolderCase> {};

// scratch is a second private folder that the link cases point into. After refusing, problem()
// must name both the fault and the folder's path, and nothing may have been created inside scratch
// through a link.
TEST_P(UnsafeFolder, IsRefused) {
    const std::string scratch = dir_.file("elsewhere");
    ASSERT_EQ(::mkdir(scratch.c_str(), 0700), 0);
    // For example, the ownership case can only be built as root.
    if (!GetParam().prepare(folder(), scratch)) GTEST_SKIP() << "cannot set this case up here";
    InstanceLock lock(folder());
    EXPECT_EQ(lock.tryAcquire(), Result::Unavailable);
    EXPECT_FALSE(lock.held());
    // Only a substring is checked, so problem() may carry more text around it.
    EXPECT_NE(lock.problem().find(GetParam().problem), std::string::npos) << lock.problem();
    EXPECT_NE(lock.problem().find(folder()), std::string::npos) << "names it: " << lock.problem();
    struct stat st {};
    EXPECT_NE(::lstat((scratch + "/instance.lock").c_str(), &st), 0)
        << "nothing is created where a link points";
}

INSTANTIATE_TEST_SUITE_P(
    InstanceLock, UnsafeFolder,
    ::testing::Values(UnsafeFolderCase{"SymlinkToAFolder",
                                       [](const std::string& p, const std::string& s) {
                                           // The lock path itself is a link to an existing private
                                           // folder.
                                           return ::symlink(s.c_str(), p.c_str()) == 0;
                                       },
                                       " is a symbolic link"},
                      UnsafeFolderCase{"OpenToOthers",
                                       [](const std::string& p, const std::string&) {
                                           // The mode is set again with chmod because the umask
                                           // can strip bits from the mode given to mkdir, but not
                                           // from chmod.
                                           return ::mkdir(p.c_str(), 0700) == 0 &&
                                                  ::chmod(p.c_str(), 0777) == 0;
                                       },
                                       " is open to other users (mode 0777)"},
                      UnsafeFolderCase{"PlainFile",
                                       [](const std::string& p, const std::string&) {
                                           // An empty regular file sits where the folder should
                                           // be.
                                           return std::ofstream(p).good();
                                       },
                                       " is not a folder"},
                      UnsafeFolderCase{"LockFileIsASymlink",
                                       [](const std::string& p, const std::string& s) {
                                           // The folder is proper, but instance.lock is a dangling
                                           // link into scratch. The expected text is the system
                                           // message for ELOOP.
                                           return ::mkdir(p.c_str(), 0700) == 0 &&
                                                  ::symlink((s + "/instance.lock").c_str(),
                                                            (p + "/instance.lock").c_str()) == 0;
                                       },
                                       "/instance.lock: Too many levels of symbolic links"},
                      UnsafeFolderCase{"OwnedBySomeoneElse",
                                       [](const std::string& p, const std::string&) {
                                           // Only root can hand the folder to uid 65534; for
                                           // anyone else the case is skipped.
                                           return ::geteuid() == 0 &&
                                                  ::mkdir(p.c_str(), 0700) == 0 &&
                                                  ::chown(p.c_str(), 65534, 65534) == 0;
                                       },
                                       " belongs to another user (uid 65534)"}),
    kvirlon::test::RowName());

// One value for XDG_RUNTIME_DIR and whether folderFor should build the lock path on it.
struct RuntimeDirCase {
    const char* name;
    // Makes what XDG_RUNTIME_DIR names inside scratch and returns the value
    // to give it (nullptr: unset).
    std::string (*prepare)(const std::string& scratch);
    // When set, folderFor receives nullptr and the value that prepare returned is not passed.
    bool unset;
    bool used;  // the lock goes into <value>/kvirlon, not /tmp/kvirlon-<uid>
};

class RuntimeDir : public InstanceLockTest, public ::testing::WithParamInterface<RuntimeDirCase> {};

// folderFor only chooses a path and takes no lock. It returns either <value>/kvirlon or the
// fallback /tmp/kvirlon-<effective uid>.
TEST_P(RuntimeDir, IsUsedOnlyWhenPrivateToThisUser) {
    const std::string value = GetParam().prepare(dir_.path());
    const std::string folder = InstanceLock::folderFor(GetParam().unset ? nullptr : value.c_str());
    if (GetParam().used)
        EXPECT_EQ(folder, value + "/kvirlon");
    else
        EXPECT_EQ(folder, "/tmp/kvirlon-" + std::to_string(::geteuid()));
}

// The value is used for a private folder and also for one readable by others. It is refused when
// unset, empty, relative, missing, a plain file, writable by others, or owned by someone else.
INSTANTIATE_TEST_SUITE_P(
    InstanceLock, RuntimeDir,
    ::testing::Values(
        RuntimeDirCase{"Private", [](const std::string& s) { return s; }, false, true},
        RuntimeDirCase{"ReadableByOthers",
                       [](const std::string& s) {
                           ::chmod(s.c_str(), 0755);
                           // The chmod result is not checked; the folder's owner-only write access
                           // is unchanged, which is what keeps it usable.
                           return s;
                       },
                       false, true},
        RuntimeDirCase{"Unset", [](const std::string& s) { return s; }, true, false},
        RuntimeDirCase{"Empty", [](const std::string&) { return std::string(); }, false, false},
        RuntimeDirCase{"Relative", [](const std::string&) { return std::string("run/user"); },
                       false, false},
        RuntimeDirCase{"Missing", [](const std::string& s) { return s + "/missing"; }, false,
                       false},
        RuntimeDirCase{"APlainFile",
                       [](const std::string& s) {
                           // An existing plain file is named, not a folder.
                           kvirlon::test::writeFile(s + "/file", "");
                           return s + "/file";
                       },
                       false, false},
        RuntimeDirCase{"WritableByOthers",
                       [](const std::string& s) {
                           ::chmod(s.c_str(), 0777);
                           return s;
                       },
                       false, false},
        RuntimeDirCase{"OfAnotherUser",
                       [](const std::string& s) {
                           // As root the folder is given away; as an ordinary
                           // user "/" stands for a folder of another user.
                           if (::geteuid() != 0) return std::string("/");
                           // If the chown fails, an empty value is given instead, and the case
                           // still expects the /tmp fallback.
                           if (::chown(s.c_str(), 65534, 65534) != 0) return std::string();
                           return s;
                       },
                       false, false}),
    kvirlon::test::RowName());

// The runtime folder must already exist. tryAcquire creates the kvirlon folder inside it with mode
// 0700 and puts instance.lock there.
TEST_F(InstanceLockTest, TheLockLivesInTheRuntimeFolderWhenThereIsOne) {
    const std::string runtime = dir_.file("run");
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    InstanceLock lock(InstanceLock::folderFor(runtime.c_str()));
    ASSERT_EQ(lock.tryAcquire(), Result::Acquired) << lock.problem();
    struct stat st {};
    ASSERT_EQ(::lstat((runtime + "/kvirlon/instance.lock").c_str(), &st), 0);
    // This second lstat overwrites st, so the mode check below applies to the kvirlon folder.
    ASSERT_EQ(::lstat((runtime + "/kvirlon").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}
