// The single-instance lock: held, released, dropped by a dying holder, and
// never taken in a folder that is not safely ours.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "instancelock.h"

using kvirlon::InstanceLock;
using Result = InstanceLock::Result;

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvirlon-lock-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        tmp_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(tmp_); }
    // The lock folder is a child of the temp folder that does not exist yet, so tryAcquire has to
    // create it.
    std::string folder() const { return tmp_ + "/lock"; }

    std::string tmp_;
};

}  // namespace

TEST_F(InstanceLockTest, SecondLockFailsWhileTheFirstIsHeldAndSucceedsAfterRelease) {
    InstanceLock first(folder());
    ASSERT_EQ(first.tryAcquire(), Result::Acquired);
    EXPECT_EQ(first.tryAcquire(), Result::Acquired);  // asking again changes nothing

    InstanceLock second(folder());
    // A second InstanceLock on the same folder, even in this process, is refused while the first
    // holds.
    EXPECT_EQ(second.tryAcquire(), Result::HeldElsewhere);
    EXPECT_FALSE(second.held());

    first.release();
    // After release() the lock is free for the second one.
    EXPECT_EQ(second.tryAcquire(), Result::Acquired);
}

TEST_F(InstanceLockTest, DestructorReleases) {
    {
        InstanceLock first(folder());
        ASSERT_EQ(first.tryAcquire(), Result::Acquired);
    }
    InstanceLock second(folder());
    // Only the destructor ran, so it must have released.
    EXPECT_EQ(second.tryAcquire(), Result::Acquired);
}

TEST_F(InstanceLockTest, FolderIsPrivateAndFileNamesTheHolder) {
    InstanceLock lock(folder());
    ASSERT_EQ(lock.tryAcquire(), Result::Acquired);
    struct stat st {};
    // lstat, so a symlink standing in for the folder would not pass as a directory.
    ASSERT_EQ(::lstat(folder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Exactly 0700: no access for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ifstream in(folder() + "/instance.lock");
    long pid = 0;
    in >> pid;
    EXPECT_EQ(pid, static_cast<long>(::getpid()));
}

TEST_F(InstanceLockTest, LockOfAKilledHolderDoesNotBlock) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Made before fork, so the child acquires through its own copy; the parent never acquires with
    // it.
    InstanceLock childLock(folder());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports over the pipe whether it got the lock, then pauses forever so that a
        // live process holds it.
        const char ok = childLock.tryAcquire() == Result::Acquired ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(ok, 'y');

    InstanceLock mine(folder());
    EXPECT_EQ(mine.tryAcquire(), Result::HeldElsewhere);

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // SIGKILL runs no cleanup in the child, so acquiring after it is reaped shows the lock needs
    // none from its holder.
    EXPECT_EQ(mine.tryAcquire(), Result::Acquired);
}

struct UnsafeFolderCase {
    const char* name;
    // Prepares path (which does not exist yet) in a way that must be refused;
    // false when this machine cannot set the case up.
    bool (*prepare)(const std::string& path, const std::string& scratch);
    // Lets gtest print a case by its name.
    friend void PrintTo(const UnsafeFolderCase& c, std::ostream* os) { *os << c.name; }
};

class UnsafeFolder : public InstanceLockTest,
                     public ::testing::WithParamInterface<UnsafeFolderCase> {};

TEST_P(UnsafeFolder, IsRefused) {
    const std::string scratch = tmp_ + "/elsewhere";
    ASSERT_EQ(::mkdir(scratch.c_str(), 0700), 0);
    // A case this machine cannot build, such as a foreign owner without root, is skipped, not
    // failed.
    if (!GetParam().prepare(folder(), scratch)) GTEST_SKIP() << "cannot set this case up here";
    InstanceLock lock(folder());
    // Unavailable, not HeldElsewhere: it is the folder that is refused.
    EXPECT_EQ(lock.tryAcquire(), Result::Unavailable);
    EXPECT_FALSE(lock.held());
    struct stat st {};
    // The link cases point into scratch, so a lock file there would mean a link was followed.
    EXPECT_NE(::lstat((scratch + "/instance.lock").c_str(), &st), 0)
        << "nothing is created where a link points";
}

INSTANTIATE_TEST_SUITE_P(
    InstanceLock, UnsafeFolder,
    ::testing::Values(UnsafeFolderCase{"SymlinkToAFolder",
                                       [](const std::string& p, const std::string& s) {
                                           return ::symlink(s.c_str(), p.c_str()) == 0;
                                       }},
                      UnsafeFolderCase{"OpenToOthers",
                                       [](const std::string& p, const std::string&) {
                                           // mkdir's mode is cut by the umask, while chmod sets
                                           // 0777 exactly.
                                           return ::mkdir(p.c_str(), 0700) == 0 &&
                                                  ::chmod(p.c_str(), 0777) == 0;
                                       }},
                      UnsafeFolderCase{"PlainFile",
                                       [](const std::string& p, const std::string&) {
                                           // A regular file stands where the folder should be.
                                           return std::ofstream(p).good();
                                       }},
                      UnsafeFolderCase{"LockFileIsASymlink",
                                       [](const std::string& p, const std::string& s) {
                                           // The folder is fine but its lock file is a dangling
                                           // link into scratch; following it would create the file
                                           // there.
                                           return ::mkdir(p.c_str(), 0700) == 0 &&
                                                  ::symlink((s + "/instance.lock").c_str(),
                                                            (p + "/instance.lock").c_str()) == 0;
                                       }},
                      UnsafeFolderCase{"OwnedBySomeoneElse",
                                       [](const std::string& p, const std::string&) {
                                           // Giving the folder to user 65534 needs root; otherwise
                                           // the case is skipped.
                                           return ::geteuid() == 0 &&
                                                  ::mkdir(p.c_str(), 0700) == 0 &&
                                                  ::chown(p.c_str(), 65534, 65534) == 0;
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });
