/*
 * Tests the FileDescriptor wrapper against real files, pipes and FIFOs, with forked children where
 * a test changes process limits or needs a separate writer. Each fixture test starts from a fresh
 * empty file made by mkstemp and removed in TearDown; the tests reopen it by name. They check open
 * flags and errno on failure, whole and positional reads and writes, and a signal interrupting
 * openOnce. They also check short reads from a pipe, a write stopped by the file size limit, and
 * handing ownership over by move and release. The last two tests cover seeking, the end offset,
 * holes, truncation and the poll-style waits on a pipe.
 */
#include "filedescriptor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kvirlon {
namespace {

class FileDescriptorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkstemp replaces the six X's in place, so the pattern must be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/kvirlon-posix-XXXXXX";
        const int fd = ::mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path_ = pattern;
    }
    void TearDown() override { ::unlink(path_.c_str()); }

    std::string path_;
};

TEST_F(FileDescriptorTest, OpenSetsCloseOnExecAndWritesReadBack) {
    // O_CLOEXEC is not among the flags passed, so the check below shows that open adds
    // close-on-exec by itself.
    FileDescriptor fd = FileDescriptor::open(path_, O_RDWR | O_TRUNC);
    ASSERT_TRUE(fd.valid());
    EXPECT_TRUE(::fcntl(fd.get(), F_GETFD) & FD_CLOEXEC);
    ASSERT_TRUE(fd.writeAll(std::string_view("hello, world")));
    // Writing "J" at offset 0 replaces the 'h' without moving the file position, which leaves
    // "Jello, world" (12 bytes).
    ASSERT_TRUE(fd.pwriteAll("J", 1, 0));

    char buffer[32] = {};
    // Asking for 32 bytes of a 12-byte file gives the 12 that are there: a short count means end
    // of file, not an error.
    EXPECT_EQ(fd.preadFully(buffer, sizeof buffer, 0), 12) << "short only at the end of file";
    EXPECT_EQ(std::string(buffer, 12), "Jello, world");
    // Offset 7 of "Jello, world" is the 'w', so four bytes give "worl".
    EXPECT_EQ(fd.preadFully(buffer, 4, 7), 4);
    EXPECT_EQ(std::string(buffer, 4), "worl");

    // writeAll left the position at 12 and readAll reads from the current position, so the file is
    // rewound first.
    ASSERT_EQ(::lseek(fd.get(), 0, SEEK_SET), 0);
    std::string all;
    ASSERT_TRUE(fd.readAll(all));
    EXPECT_EQ(all, "Jello, world");
}

TEST_F(FileDescriptorTest, OpenFailureLeavesErrnoAndNoDescriptor) {
    // The folder "<path>.missing" does not exist, so open fails with ENOENT.
    FileDescriptor fd = FileDescriptor::open(path_ + ".missing/x", O_RDONLY);
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(fd.close()) << "closing nothing is not an error";
}

extern "C" void onAlarm(int) {}

TEST_F(FileDescriptorTest, OpenOnceGivesUpWhenASignalInterruptsIt) {
    const std::string fifo = path_ + ".fifo";
    // A FIFO opened read-only blocks until some writer opens it; none does here, so only the alarm
    // ends the wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct sigaction sa {
    }, old{};
    sa.sa_handler = onAlarm;  // no SA_RESTART: the blocked open returns
    sigemptyset(&sa.sa_mask);
    // The old action is kept so that it can be put back once the test is done.
    ASSERT_EQ(::sigaction(SIGALRM, &sa, &old), 0);
    ::alarm(1);

    // openOnce must return on the first EINTR instead of trying the open again; the alarm set one
    // second earlier delivers it.
    const FileDescriptor fd = FileDescriptor::openOnce(fifo, O_RDONLY);  // no writer comes
    // errno is saved before alarm, sigaction and unlink get a chance to change it.
    const int err = errno;

    ::alarm(0);
    ::sigaction(SIGALRM, &old, nullptr);
    ::unlink(fifo.c_str());
    EXPECT_FALSE(fd.valid());
    EXPECT_EQ(err, EINTR);
}

TEST_F(FileDescriptorTest, ReadFullyGathersAPipeWrittenInPieces) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    FileDescriptor reader(p[0]);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child writes 2 + 3 + 1 = 6 bytes in three writes with 2 ms pauses, so the reader sees
    // them arrive separately.
    if (child == 0) {
        for (const char* piece : {"ab", "cde", "f"}) {
            if (::write(p[1], piece, std::char_traits<char>::length(piece)) < 0) ::_exit(1);
            ::usleep(2000);
        }
        ::_exit(0);
    }
    ::close(p[1]);
    char buffer[8] = {};
    // The parent closed its copy of the write end, so end of file comes when the child exits;
    // readFully keeps reading until it has "ab" + "cde".
    EXPECT_EQ(reader.readFully(buffer, 5), 5);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    // Only "f" is left, and the next read returns 0 once the child has exited, so 1 comes back
    // instead of 5.
    EXPECT_EQ(reader.readFully(buffer, 5), 1) << "the rest, then the end";
    ::waitpid(child, nullptr, 0);
}

TEST_F(FileDescriptorTest, WriteBeyondTheFileSizeLimitFailsWithErrno) {
    // A write that cannot make progress must end the loop with an error,
    // never spin: past RLIMIT_FSIZE write(2) fails with EFBIG.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit and the ignored SIGXFSZ apply to the child only; with SIGXFSZ ignored, the write
    // fails with EFBIG instead of the process being killed.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        FileDescriptor fd = FileDescriptor::open(path_, O_WRONLY | O_TRUNC);
        // Ten bytes do not fit under the four-byte limit, so writeAll must return false and leave
        // errno at EFBIG.
        const bool ok = fd.writeAll(std::string_view("0123456789"));
        ::_exit(!ok && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    // Child exit codes: 0 as expected, 1 wrong result or errno, 3 setrlimit failed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileDescriptorTest, MoveHandsOverAndReleaseGivesUp) {
    FileDescriptor a = FileDescriptor::open(path_, O_RDONLY);
    const int raw = a.get();
    // After the move only b owns the number, so the file is closed once, by b.
    FileDescriptor b(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), raw);
    // release hands back the raw number and empties b without closing it; closing it becomes the
    // caller's job.
    const int released = b.release();
    EXPECT_FALSE(b.valid());
    EXPECT_NE(::fcntl(released, F_GETFD), -1) << "release must not close";
    EXPECT_TRUE(FileDescriptor::closeFd(released));
    // F_GETFD failing after closeFd shows that the number really was closed.
    EXPECT_EQ(::fcntl(released, F_GETFD), -1);
}

// Positions, the end and the holes of a file: what InputFile builds its
// offsets and its hole skipping on.
TEST_F(FileDescriptorTest, PositionEndHolesAndTruncate) {
    FileDescriptor fd = FileDescriptor::openOnce(path_, FileDescriptor::Access::ReadWrite);
    ASSERT_TRUE(fd.valid());
    // 4 << 20 = 4194304 bytes, the offset where the only data goes.
    constexpr std::uint64_t kHoleEnd = std::uint64_t{4} << 20;  // data only after 4 MiB
    // A positional write past the end grows the file to 4194308 bytes with a hole before the data,
    // and leaves the position at 0.
    ASSERT_TRUE(fd.pwriteAll("tail", 4, static_cast<off_t>(kHoleEnd)));
    EXPECT_EQ(fd.position(), std::uint64_t{0});
    ASSERT_TRUE(fd.seekTo(7));
    EXPECT_EQ(fd.endOffset(), kHoleEnd + 4);
    EXPECT_EQ(fd.position(), std::uint64_t{7}) << "endOffset() moved the position";
    // nextData gives the first offset at or after the one asked for that holds data.
    const auto data = fd.nextData(0);
    ASSERT_TRUE(data);
    EXPECT_LE(*data, kHoleEnd);  // a file system may not know the hole: then 0
    errno = 0;
    // From the end offset there is no more data: an empty result with errno ENXIO.
    EXPECT_FALSE(fd.nextData(kHoleEnd + 4));
    EXPECT_EQ(errno, ENXIO);
    // With no argument, truncate cuts the file to zero bytes, as the end offset of 0 below shows.
    ASSERT_TRUE(fd.truncate());
    EXPECT_EQ(fd.endOffset(), std::uint64_t{0});
}

// A pipe: no position, and the waits tell when bytes or room are there.
TEST(FileDescriptorPipeTest, WaitsTellWhenBytesOrRoomAreThere) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    FileDescriptor in(ends[0]), out(ends[1]);
    errno = 0;
    // A pipe has no position, so position() fails with ESPIPE, as lseek does.
    EXPECT_FALSE(in.position());
    EXPECT_EQ(errno, ESPIPE);
    // A timeout of 0 checks without waiting: 0 means not ready, 1 means ready. An empty pipe has
    // room but no bytes.
    EXPECT_EQ(in.waitReadable(0), 0);
    EXPECT_EQ(out.waitWritable(0), 1);
    ASSERT_TRUE(out.writeAll("x", 1));
    EXPECT_EQ(in.waitReadable(0), 1);
    // 512 is the least PIPE_BUF that POSIX allows.
    EXPECT_GE(FileDescriptor::pipeAtomicWrite(), std::size_t{512});
}

}  // namespace
}  // namespace kvirlon
