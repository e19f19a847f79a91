// Handing a second start's paths to the running instance: the message
// format, a real exchange over the socket, and the messages and peers that
// the holder refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "filedescriptor.h"
#include "filehandoff.h"

using kvirlon::FileDescriptor;
using kvirlon::FileHandoff;
using Paths = std::vector<std::string>;

namespace {

// Builds the expected wire form apart from encode: the four-byte prefix, then each path followed
// by a NUL.
std::string message(const Paths& paths) {
    std::string m = "KVF1";
    for (const auto& p : paths) m += p + '\0';
    return m;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    bool valid;
    // Lets gtest print a case by its name instead of its bytes.
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class HandoffDecode : public ::testing::TestWithParam<DecodeCase> {};

class HandoffSocket : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvirlon-handoff-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Waits until a connection is waiting on the holder's socket.
    static bool waiting(const FileHandoff& holder) {
        // Polls up to 10 seconds for the listening socket to become readable, so acceptOne below
        // runs only after a sender has connected.
        pollfd p{holder.fd(), POLLIN, 0};
        return ::poll(&p, 1, 10000) == 1;
    }

    // Connects as a raw peer and sends bytes; true when acknowledged.
    bool rawSend(const std::string& bytes) const {
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = folder_ + "/handoff.sock";
        // copy writes no terminator; the zeroed sockaddr_un supplies it.
        path.copy(a.sun_path, path.size());
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        fd.writeAll(bytes);
        ::shutdown(fd.get(), SHUT_WR);
        char ack = 0;
        // The acknowledgement is one byte; a refused message closes without it, so the read does
        // not get its byte.
        return fd.readFully(&ack, 1) == 1;
    }

    std::string folder_;
};

}  // namespace

TEST(FileHandoff, EncodeGivesWhatDecodeTakesBack) {
    // The longest accepted path is 4096 bytes; the second path has non-ASCII bytes and a space.
    const Paths three = {"/a", "/home/u/файл 2.bin", std::string("/") + std::string(4095, 'x')};
    EXPECT_EQ(FileHandoff::encode(three), message(three));
    EXPECT_EQ(FileHandoff::decode(FileHandoff::encode(three)), three);
    // encode refuses with an empty string when there are no paths, a relative path, more than
    // three paths, or a path of 4097 bytes.
    EXPECT_EQ(FileHandoff::encode({}), "");
    EXPECT_EQ(FileHandoff::encode({"relative"}), "");
    EXPECT_EQ(FileHandoff::encode({"/a", "/b", "/c", "/d"}), "");
    EXPECT_EQ(FileHandoff::encode({"/" + std::string(4096, 'x')}), "");
}

TEST_P(HandoffDecode, AcceptsOnlyWellFormedMessages) {
    EXPECT_EQ(FileHandoff::decode(GetParam().bytes).has_value(), GetParam().valid);
}

// decode wants one to three non-empty, absolute, NUL-terminated paths after the exact prefix, each
// under the length limit.
INSTANTIATE_TEST_SUITE_P(
    FileHandoff, HandoffDecode,
    ::testing::Values(DecodeCase{"OnePath", message({"/a"}), true},
                      DecodeCase{"ThreePaths", message({"/a", "/b", "/c"}), true},
                      DecodeCase{"NoPath", "KVF1", false}, DecodeCase{"Nothing", "", false},
                      DecodeCase{"WrongMagic", "KVF2/a" + std::string(1, '\0'), false},
                      DecodeCase{"FourPaths", message({"/a", "/b", "/c", "/d"}), false},
                      DecodeCase{"Relative", message({"a"}), false},
                      DecodeCase{"EmptyPath", message({"/a", ""}), false},
                      DecodeCase{"Unterminated", "KVF1/a", false},
                      DecodeCase{"TooLongPath", message({"/" + std::string(4096, 'x')}), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandoffSocket, PathsReachTheHolderWhichAcknowledges) {
    FileHandoff holder(folder_);
    ASSERT_TRUE(holder.listen());
    const Paths paths = {"/x/one", "/y/two", "/z/report.txt"};
    // send waits for the acknowledgement, so it runs on another thread while this one accepts.
    auto sent = std::async(std::launch::async, [&] { return FileHandoff::send(folder_, paths); });
    ASSERT_TRUE(waiting(holder));
    EXPECT_EQ(holder.acceptOne(), paths);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(holder.acceptOne(), std::nullopt) << "no further connection waits";
}

TEST_F(HandoffSocket, ABadMessageGetsNoAcknowledgementAndTheNextOneIsTaken) {
    FileHandoff holder(folder_);
    ASSERT_TRUE(holder.listen());
    // The two refusals are a relative path and a valid message followed by kMaxMessage extra
    // bytes, which must push it past the size limit.
    for (const std::string& bad : {std::string("KVF1relative") + '\0',
                                   message({"/a"}) + std::string(FileHandoff::kMaxMessage, 'x')}) {
        auto sent = std::async(std::launch::async, [&] { return rawSend(bad); });
        ASSERT_TRUE(waiting(holder));
        EXPECT_EQ(holder.acceptOne(), std::nullopt);
        EXPECT_FALSE(sent.get());
    }
    // After refusals the holder still listens and takes the next good message.
    auto sent = std::async(std::launch::async, [&] { return FileHandoff::send(folder_, {"/ok"}); });
    ASSERT_TRUE(waiting(holder));
    EXPECT_EQ(holder.acceptOne(), Paths({"/ok"}));
    EXPECT_TRUE(sent.get());
}

TEST_F(HandoffSocket, ASilentPeerHoldsTheHolderOnlyForTheReadTimeout) {
    FileHandoff holder(folder_);
    ASSERT_TRUE(holder.listen());
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string path = folder_ + "/handoff.sock";
    path.copy(a.sun_path, path.size());
    ASSERT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_TRUE(fd.writeAll(message({"/a"})));  // but never ends its message
    // The message is never ended, so acceptOne can only give up once its read times out.
    EXPECT_EQ(holder.acceptOne(), std::nullopt);
}

TEST_F(HandoffSocket, NoHolderMeansNotSentAndTheSocketGoesWithItsHolder) {
    // With no holder listening, send fails; 300 is passed as its timeout.
    EXPECT_FALSE(FileHandoff::send(folder_, {"/a"}, 300));
    {
        FileHandoff holder(folder_);
        ASSERT_TRUE(holder.listen());
        EXPECT_TRUE(std::filesystem::exists(folder_ + "/handoff.sock"));
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/handoff.sock"));
    // A socket left by a holder that died is replaced by the next holder.
    {
        FileHandoff crashed(folder_);
        ASSERT_TRUE(crashed.listen());
        const pid_t child = ::fork();
        if (child == 0) _exit(0);
        ::waitpid(child, nullptr, 0);
        ::close(crashed.fd());  // gone without cleaning up, as after a crash
        FileHandoff next(folder_);
        // listen must succeed over the stale socket file and take new connections.
        EXPECT_TRUE(next.listen());
        auto sent = std::async(std::launch::async, [&] { return FileHandoff::send(folder_, {"/b"}); });
        ASSERT_TRUE(waiting(next));
        EXPECT_EQ(next.acceptOne(), Paths({"/b"}));
        EXPECT_TRUE(sent.get());
    }
}

TEST_F(HandoffSocket, AnotherUsersPathsAreRefused) {
    ASSERT_EQ(::geteuid(), 0u) << "runs its peer as user 65534, which needs root";
    FileHandoff holder(folder_);
    ASSERT_TRUE(holder.listen());
    // Let the other user reach the socket at all, so that only the holder's
    // own check stands in its way.
    ::chmod(folder_.c_str(), 0711);
    ::chmod((folder_ + "/handoff.sock").c_str(), 0777);
    // The child drops its group before its user, since after setuid it could no longer change
    // group; it exits 0 when send was not acknowledged.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        _exit(FileHandoff::send(folder_, {"/etc/passwd"}, 3000) ? 1 : 0);
    }
    ASSERT_TRUE(waiting(holder));
    // The holder refuses a peer running as another user, though the permissions set above let it
    // connect.
    EXPECT_EQ(holder.acceptOne(), std::nullopt);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: acknowledged, 3: could not become user 65534";
}
