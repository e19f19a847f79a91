/*
 * Tests asOrdinaryUser from both sides: that the case really runs without root and without extra
 * groups, that file modes then refuse it, that files handed over with giveToOrdinaryUser stay
 * writable, that the result string survives the pipe byte for byte, and that exceptions thrown by
 * the case come back as std::runtime_error. Each test checks the outcome again in the test
 * process, so it holds both as root and as an ordinary user.
 */
#include "ordinaryuser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "tempdir.h"

namespace kvirlon::test {
namespace {

// Packs real and effective ids and the number of supplementary groups (getgroups with size 0 only
// counts) into one string, so that one comparison checks them all.
std::string ids() {
    return "uid=" + std::to_string(::getuid()) + " euid=" + std::to_string(::geteuid()) +
           " gid=" + std::to_string(::getgid()) + " egid=" + std::to_string(::getegid()) +
           " groups=" + std::to_string(::getgroups(0, nullptr));
}

TEST(OrdinaryUser, TheCaseRunsWithoutRoot) {
    const bool root = ::geteuid() == 0;
    const OrdinaryRun run = asOrdinaryUser(ids);
    EXPECT_NE(run.uid, 0u);
    EXPECT_NE(run.euid, 0u);
    if (root) {
        // As root the child must have dropped every id to 65534 and cleared its supplementary
        // groups, hence groups=0.
        EXPECT_EQ(run.result, "uid=65534 euid=65534 gid=65534 egid=65534 groups=0");
    } else {
        EXPECT_EQ(run.result, ids());  // in this process, unchanged
    }
    // The drop must stay in the child: the test process still has its root status afterwards.
    EXPECT_EQ(::geteuid() == 0, root);  // the test process keeps its ids
}

TEST(OrdinaryUser, FilePermissionsStopTheCase) {
    TempDir dir;
    const std::string secret = dir.write("secret", "x");
    giveToOrdinaryUser(dir.path());
    // Mode 0 comes after the chown and denies even the owner, so only root could still open the
    // file.
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);

    const OrdinaryRun run = asOrdinaryUser([&] {
        const int fd = ::open(secret.c_str(), O_RDONLY | O_CLOEXEC);
        // Only EACCES counts as a refusal; any other failure also gives "opened" and fails the
        // test.
        const std::string seen = fd < 0 && errno == EACCES ? "refused" : "opened";
        if (fd >= 0) ::close(fd);
        return seen;
    });
    EXPECT_NE(run.euid, 0u);
    EXPECT_EQ(run.result, "refused");
}

TEST(OrdinaryUser, GivenFilesCanBeChangedByTheCase) {
    TempDir dir;
    dir.write("notes", "old");
    giveToOrdinaryUser(dir.path());

    const OrdinaryRun run = asOrdinaryUser([&] {
        writeFile(dir.file("notes"), "new");
        writeFile(dir.file("created"), "made");
        return readFile(dir.file("notes"));
    });
    EXPECT_EQ(run.result, "new");
    // Read back by the test process, which proves the child's write reached the shared folder.
    EXPECT_EQ(readFile(dir.file("created")), "made");
}

TEST(OrdinaryUser, ResultComesBackWhole) {
    // More than a pipe holds at once, with every byte value in it.
    std::string big;
    // Seven is odd, so every 256 consecutive values of i give every byte value, NUL included.
    for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7);
    EXPECT_EQ(asOrdinaryUser([&] { return big; }).result, big);
    // An empty result must come back empty and not be mistaken for a failed run.
    EXPECT_EQ(asOrdinaryUser([] { return std::string(); }).result, "");
}

TEST(OrdinaryUser, ACaseThatThrowsFailsTheRun) {
    try {
        asOrdinaryUser([]() -> std::string { throw std::runtime_error("broken fixture"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("broken fixture"), std::string::npos) << e.what();
    }
}

TEST(OrdinaryUser, ACaseThatThrowsSomethingElseFailsTheRun) {
    // A thrown value that is not a std::exception still ends up as std::runtime_error.
    EXPECT_THROW(asOrdinaryUser([]() -> std::string { throw 42; }), std::runtime_error);
}

}  // namespace
}  // namespace kvirlon::test
