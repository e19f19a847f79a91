// FileStatus: the kind and size of what a name leads to, the identity that
// tells two names of one file from two files, and the device tests the
// command line uses to find its terminal.
#include "filestatus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "filedescriptor.h"
#include "rowname.h"
#include "tempdir.h"

namespace kvirlon {
namespace {

using test::PrintTo;
using test::TempDir;

// One row of the kind table: make creates the object in the test's folder and returns its path,
// and kind and size are what both lookups must report.
struct KindCase {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // gives the path to look at
    FileKind kind;
    std::uint64_t size;
};

class FileStatusKindTest : public testing::TestWithParam<KindCase> {};

TEST_P(FileStatusKindTest, OfPathAndOfDescriptorTellTheKindAndSize) {
    const KindCase& c = GetParam();
    TempDir dir;
    const std::string path = c.make(dir);
    // ofPath gives an empty result when the lookup fails, so the row's object must exist.
    const auto byPath = FileStatus::ofPath(path);
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->kind(), c.kind);
    EXPECT_EQ(byPath->size(), c.size);
    // Only regular files count as seekable here; folders, devices and FIFOs must all report false.
    EXPECT_EQ(byPath->seekable(), c.kind == FileKind::Regular);
    if (c.kind == FileKind::Other) return;  // opening a FIFO would wait for a writer
    FileDescriptor fd = FileDescriptor::open(path, O_RDONLY);
    ASSERT_TRUE(fd.valid());
    // A status taken from an open descriptor must match the one taken by name: same kind, same
    // size and the same identity.
    const auto byFd = FileStatus::ofDescriptor(fd.get());
    ASSERT_TRUE(byFd);
    EXPECT_EQ(byFd->kind(), c.kind);
    EXPECT_EQ(byFd->size(), c.size);
    EXPECT_TRUE(byFd->id().sameAs(byPath->id()));
}

// Folders, /dev/null and FIFOs all expect size 0, so size is expected to be 0 for anything that is
// not a regular file.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FileStatusKindTest,
    testing::Values(
        KindCase{"RegularFile", [](const TempDir& d) { return d.write("f", "12345"); },
                 FileKind::Regular, 5},
        KindCase{"EmptyFile", [](const TempDir& d) { return d.write("e", ""); }, FileKind::Regular,
                 0},
        KindCase{"Folder", [](const TempDir& d) { return d.path(); }, FileKind::Folder, 0},
        KindCase{"CharacterDevice", [](const TempDir&) { return std::string("/dev/null"); },
                 FileKind::CharacterDevice, 0},
        KindCase{"Fifo",
                 [](const TempDir& d) {
                     // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used
                     // in functions returning void and this lambda returns a string.
                     const std::string p = d.file("fifo");
                     EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
                     return p;
                 },
                 FileKind::Other, 0}),
    test::RowName{});

struct IdentityCase {
    const char* name;
    std::function<std::string(const TempDir&, const std::string&)> other;  // another name
    bool same;
};

class FileIdentityTest : public testing::TestWithParam<IdentityCase> {};

// Checking both orders requires sameAs to be symmetric.
TEST_P(FileIdentityTest, NamesOfOneFileShareTheIdentity) {
    const IdentityCase& c = GetParam();
    TempDir dir;
    const std::string file = dir.write("file", "abc");
    const auto one = FileStatus::ofPath(file);
    const auto two = FileStatus::ofPath(c.other(dir, file));
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->id().sameAs(two->id()), c.same);
    EXPECT_EQ(two->id().sameAs(one->id()), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Identity, FileIdentityTest,
    testing::Values(
        IdentityCase{"SamePath", [](const TempDir&, const std::string& f) { return f; }, true},
        IdentityCase{"HardLink",
                     [](const TempDir& d, const std::string& f) {
                         // A hard link is another name for the same file, so both names must share
                         // one identity.
                         std::filesystem::create_hard_link(f, d.file("hard"));
                         return d.file("hard");
                     },
                     true},
        IdentityCase{"SymbolicLink",
                     [](const TempDir& d, const std::string& f) {
                         // The SymbolicLink row expects the same identity, so ofPath follows the
                         // link to the file it points at.
                         std::filesystem::create_symlink(f, d.file("soft"));
                         return d.file("soft");
                     },
                     true},
        IdentityCase{"CopyWithTheSameBytes",
                     [](const TempDir& d, const std::string&) { return d.write("copy", "abc"); },
                     false}),
    test::RowName{});

TEST(FileIdentityTest, NoIdentityIsNeverTheSame) {
    // An empty identity matches nothing, not even another empty one, so two failed lookups are
    // never taken as one file.
    EXPECT_FALSE(FileId().sameAs(FileId()));
    const auto null = FileStatus::ofPath("/dev/null");
    ASSERT_TRUE(null);
    EXPECT_FALSE(FileId().sameAs(null->id()));
}

TEST(FileStatusDeviceTest, TellsTheControllingTerminalAndTheSameDevice) {
    const auto tty = FileStatus::ofPath("/dev/tty");
    const auto null = FileStatus::ofPath("/dev/null");
    const auto zero = FileStatus::ofPath("/dev/zero");
    ASSERT_TRUE(tty && null && zero);
    // The name /dev/tty counts as the controlling terminal, while /dev/null does not.
    EXPECT_TRUE(tty->isControllingTerminal());
    EXPECT_FALSE(null->isControllingTerminal());
    // Two lookups of /dev/null are the same device, while /dev/null and /dev/zero are different
    // devices.
    EXPECT_TRUE(null->sameDevice(*FileStatus::ofPath("/dev/null")));
    EXPECT_FALSE(null->sameDevice(*zero));
    TempDir dir;
    const auto regular = FileStatus::ofPath(dir.write("f", "x"));
    ASSERT_TRUE(regular);
    EXPECT_FALSE(regular->sameDevice(*regular));  // a file is no device
}

}  // namespace
}  // namespace kvirlon
