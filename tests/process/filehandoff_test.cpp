// Handing a second start's paths to the running instance: the message
// format, a real exchange over the socket served by its own thread, the
// messages and peers that the holder refuses, and crowds of misbehaving
// clients that must not keep a real second start out.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "filedescriptor.h"
#include "filehandoff.h"
#include "handoffclients.h"
#include "handoffserver.h"
#include "rowname.h"

using kvirlon::FileDescriptor;
using kvirlon::FileHandoff;
using kvirlon::HandoffServer;
using kvirlon::test::HandoffClients;
using Paths = std::vector<std::string>;

namespace {

// Builds a file message by hand: "KVF1", then each path followed by a NUL. {"/a"} gives
// "KVF1/a\0", 7 bytes. The encode test compares against it, and the raw sends use it to make their
// messages.
std::string message(const Paths& paths) {
    std::string m = "KVF1";
    for (const auto& p : paths) m += p + '\0';
    return m;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    bool valid;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class HandoffDecode : public ::testing::TestWithParam<DecodeCase> {};

// Collects what the server hands on, from the server's thread.
class Inbox {
public:
    // Runs on the server's thread; the lock keeps waitFor on the test thread from reading
    // messages_ while it grows, and each message wakes the waiter.
    void take(Paths paths) {
        const std::lock_guard lock(mutex_);
        messages_.push_back(std::move(paths));
        arrived_.notify_all();
    }
    // The messages so far, once there are at least count (or after 10 s).
    std::vector<Paths> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        // The predicate also covers messages that came in before the wait and spurious wakeups. On
        // timeout, whatever arrived is returned, so the test fails with it instead of hanging.
        arrived_.wait_for(lock, std::chrono::seconds(10),
                          [&] { return messages_.size() >= count; });
        // A copy is returned while the lock is still held.
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Paths> messages_;
};

class HandoffSocket : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp gives each test its own folder, and the socket is made inside it.
        char pattern[] = "/tmp/kvirlon-handoff-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A holder listening in the folder, served, its messages into inbox_
    // (a viewer request as its paths and "view at OFFSET").
    void serve() {
        // The holder listens in the folder; the server serves it on its own thread and calls the
        // lambda once per request, with a ticket to answer.
        holder_ = std::make_unique<FileHandoff>(folder_);
        ASSERT_TRUE(holder_->listen());
        server_ = std::make_unique<HandoffServer>(
            *holder_, [this](std::uint64_t ticket, FileHandoff::Request r) {
                // A viewer request's offset is added as a last text entry, so both kinds of
                // request compare as plain Paths in the inbox.
                if (r.viewAt) r.paths.push_back("view at " + std::to_string(*r.viewAt));
                inbox_.take(std::move(r.paths));
                // Take and Refuse answer the ticket at once; Wait leaves it open, so the sender
                // keeps waiting until the server is destroyed.
                if (answer_ != Reply::Wait) server_->answer(ticket, answer_ == Reply::Take);
            });
    }

    // Connects as a raw peer and sends bytes; true when acknowledged.
    bool rawSend(const std::string& bytes) const {
        // A raw socket goes around FileHandoff::send, so that malformed or oversized bytes can be
        // sent.
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = socketPath();
        // No terminator is copied; the zeroed sockaddr_un supplies it, as long as the path is
        // shorter than sun_path.
        path.copy(a.sun_path, path.size());
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        struct sigaction ignore {};
        // SIGPIPE is ignored during the write because the holder may close the connection in the
        // middle of a long message, and SIGPIPE would otherwise end the test process. The old
        // action is restored right after.
        ignore.sa_handler = SIG_IGN;
        struct sigaction old {};
        ::sigaction(SIGPIPE, &ignore, &old);
        fd.writeAll(bytes);
        ::sigaction(SIGPIPE, &old, nullptr);
        ::shutdown(fd.get(), SHUT_WR);
        // The write side is shut down first so the holder sees the end of the message; the single
        // byte read back is the acknowledgement, and 0 bytes means the holder closed without one.
        char ack = 0;
        return fd.readFully(&ack, 1) == 1;
    }

    std::string socketPath() const { return folder_ + "/handoff.sock"; }

    std::string folder_;
    Inbox inbox_;
    std::unique_ptr<FileHandoff> holder_;
    std::unique_ptr<HandoffServer> server_;
    // How the receiver answers every request: at once, taken or refused, or
    // not at all.
    enum class Reply { Take, Refuse, Wait };
    // Take is the default, so the tests that just call serve() get every request acknowledged.
    Reply answer_ = Reply::Take;
};

}  // namespace

TEST(FileHandoff, EncodeGivesWhatDecodeTakesBack) {
    const Paths three = {"/a", "/home/u/файл 2.bin", std::string("/") + std::string(4095, 'x')};
    EXPECT_EQ(FileHandoff::encode(three), message(three));
    EXPECT_EQ(FileHandoff::decode(FileHandoff::encode(three)), three);
    // encode returns an empty string for whatever it will not send: no paths, a relative path,
    // more than three paths, or a path that is too long.
    EXPECT_EQ(FileHandoff::encode({}), "");
    EXPECT_EQ(FileHandoff::encode({"relative"}), "");
    EXPECT_EQ(FileHandoff::encode({"/a", "/b", "/c", "/d"}), "");
    EXPECT_EQ(FileHandoff::encode({"/" + std::string(4096, 'x')}), "");
}

// A viewer message: "KVV1", two paths, then the offset as decimal text, each field ending in a
// NUL.
std::string viewMessage(const std::string& one, const std::string& two, const std::string& offset) {
    return "KVV1" + one + '\0' + two + '\0' + offset + '\0';
}

// An empty request means decodeRequest must reject the bytes.
struct RequestCase {
    const char* name;
    std::string bytes;
    std::optional<FileHandoff::Request> request;
    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class HandoffRequests : public ::testing::TestWithParam<RequestCase> {};

TEST_P(HandoffRequests, ViewerRequestsBesideThePathsOfTheFields) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(FileHandoff::decodeRequest(c.bytes), c.request);
    // The older decode() takes the fields' paths only.
    EXPECT_EQ(FileHandoff::decode(c.bytes).has_value(), c.request && !c.request->viewAt);
    // For every accepted view row, encodeView must give back exactly the same bytes, so offsets
    // are written in plain decimal without padding.
    if (c.request && c.request->viewAt) {
        EXPECT_EQ(
            FileHandoff::encodeView(c.request->paths[0], c.request->paths[1], *c.request->viewAt),
            c.bytes);
    }
}

using Request = FileHandoff::Request;
// UINT64_MAX is 18446744073709551615, the largest offset accepted; adding one overflows and is
// refused.
constexpr std::uint64_t kLast = UINT64_MAX;

// The rows allow an offset only as 1 to 20 plain decimal digits, with no sign, blank or hex
// prefix. They require exactly two absolute paths, a NUL after every field, and a message within
// kMaxMessage. In ViewUnterminated, "KVV1/a\0/b\05\0" is 12 bytes, and substr(0, 11) drops the
// last NUL.
INSTANTIATE_TEST_SUITE_P(
    FileHandoff, HandoffRequests,
    ::testing::Values(
        RequestCase{"Files", message({"/a", "/b"}), Request{{"/a", "/b"}, std::nullopt}},
        RequestCase{"ViewAtZero", viewMessage("/a", "/b", "0"), Request{{"/a", "/b"}, 0}},
        RequestCase{"ViewPathsAsBytes", viewMessage("/\xff\xfe", "/b c", "4096"),
                    Request{{"/\xff\xfe", "/b c"}, 4096}},
        RequestCase{"ViewAtTheLastOffset", viewMessage("/a", "/b", "18446744073709551615"),
                    Request{{"/a", "/b"}, kLast}},
        RequestCase{"ViewPastTheLastOffset", viewMessage("/a", "/b", "18446744073709551616"),
                    std::nullopt},
        RequestCase{"ViewLeadingZerosPastTwentyDigits",
                    viewMessage("/a", "/b", "000000000000000000001"), std::nullopt},
        RequestCase{"ViewSigned", viewMessage("/a", "/b", "+5"), std::nullopt},
        RequestCase{"ViewNegative", viewMessage("/a", "/b", "-1"), std::nullopt},
        RequestCase{"ViewHex", viewMessage("/a", "/b", "0x10"), std::nullopt},
        RequestCase{"ViewBlank", viewMessage("/a", "/b", " 5"), std::nullopt},
        RequestCase{"ViewNoOffset", viewMessage("/a", "/b", ""), std::nullopt},
        RequestCase{"ViewOnePath", std::string("KVV1/a") + '\0' + "5" + '\0', std::nullopt},
        RequestCase{"ViewThreePaths",
                    "KVV1/a" + std::string(1, '\0') + viewMessage("/b", "/c", "5").substr(4),
                    std::nullopt},
        RequestCase{"ViewRelativePath", viewMessage("a", "/b", "1"), std::nullopt},
        RequestCase{"ViewUnterminated", viewMessage("/a", "/b", "5").substr(0, 11), std::nullopt},
        RequestCase{"ViewOversized",
                    viewMessage("/a", "/" + std::string(FileHandoff::kMaxMessage, 'b'), "1"),
                    std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(HandoffDecode, AcceptsOnlyWellFormedMessages) {
    EXPECT_EQ(FileHandoff::decode(GetParam().bytes).has_value(), GetParam().valid);
}

// A file message must carry one to three non-empty absolute paths of at most 4096 bytes each,
// every one NUL-terminated, after the exact header "KVF1".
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
    serve();
    const Paths paths = {"/x/one", "/y/two", "/z/report.txt"};
    // Taken comes back only after the holder acknowledges; the inbox then shows that the server's
    // thread got the same three paths.
    EXPECT_EQ(FileHandoff::send(folder_, paths), FileHandoff::Answer::Taken);
    EXPECT_EQ(inbox_.waitFor(1), std::vector<Paths>{paths});
}

TEST_F(HandoffSocket, AViewerRequestReachesTheHolderAfterFiles) {
    serve();
    EXPECT_EQ(FileHandoff::send(folder_, {"/f/1"}), FileHandoff::Answer::Taken);
    // 5368709121 is larger than any 32-bit value, so the offset must travel whole as 64 bits.
    EXPECT_EQ(FileHandoff::sendView(folder_, "/x/\xff one", "/y/two", 5368709121),
              FileHandoff::Answer::Taken);
    // The relative path is answered with None, and the inbox below holds only two messages, so
    // nothing of it reached the holder.
    EXPECT_EQ(FileHandoff::sendView(folder_, "relative", "/y/two", 1, 500),
              FileHandoff::Answer::None);
    EXPECT_EQ(inbox_.waitFor(2),
              (std::vector<Paths>{{"/f/1"}, {"/x/\xff one", "/y/two", "view at 5368709121"}}));
}

// The second start hears what the receiver said; a request left unanswered
// when the server stops (the window closing) is refused, never taken.
struct AnswerCase {
    const char* name;
    // Stored as an int because Reply is a protected member of the fixture and cannot be named
    // here; 0, 1 and 2 follow its order Take, Refuse, Wait.
    int reply;  // HandoffSocket::Reply
    FileHandoff::Answer heard;
};

class HandoffAnswer : public HandoffSocket, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HandoffAnswer, TheSecondStartHearsWhatTheHolderDid) {
    answer_ = static_cast<Reply>(GetParam().reply);
    serve();
    // The send runs on another thread, since with Wait it blocks until the server goes away.
    auto sent = std::async(std::launch::async, [&] { return FileHandoff::send(folder_, {"/a"}); });
    EXPECT_EQ(inbox_.waitFor(1), std::vector<Paths>{{"/a"}});
    // Destroying the server while the ticket is still open must make the waiting sender hear
    // Refused.
    if (answer_ == Reply::Wait) server_.reset();
    EXPECT_EQ(sent.get(), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(Answers, HandoffAnswer,
                         ::testing::Values(AnswerCase{"Taken", 0, FileHandoff::Answer::Taken},
                                           AnswerCase{"Refused", 1, FileHandoff::Answer::Refused},
                                           AnswerCase{"UnansweredWhenTheServerStops", 2,
                                                      FileHandoff::Answer::Refused}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandoffSocket, ABadMessageGetsNoAcknowledgementAndTheNextOneIsTaken) {
    serve();
    // A relative path after the header, and a valid message followed by kMaxMessage more bytes:
    // neither is acknowledged, and neither reaches the inbox.
    for (const std::string& bad : {std::string("KVF1relative") + '\0',
                                   message({"/a"}) + std::string(FileHandoff::kMaxMessage, 'x')})
        EXPECT_FALSE(rawSend(bad));
    EXPECT_EQ(FileHandoff::send(folder_, {"/ok"}), FileHandoff::Answer::Taken);
    EXPECT_EQ(inbox_.waitFor(1), std::vector<Paths>{{"/ok"}}) << "nothing of the bad ones";
}

namespace {

using kvirlon::test::PrintTo;

struct CrowdCase {
    const char* name;
    HandoffClients::Kind kind;
};

class HandoffCrowd : public HandoffSocket, public ::testing::WithParamInterface<CrowdCase> {};

}  // namespace

// Fifty clients that never finish a proper message in time hang on the
// socket; a real second start meanwhile is served at once, and each of the
// fifty is dropped unanswered once its message's deadline has passed (a
// trickled message is well-formed, but takes twice the deadline).
TEST_P(HandoffCrowd, ARealSecondStartIsServedWhileTheyHang) {
    serve();
    // Fifty misbehaving clients are started first, so they already hold connections when the real
    // send begins.
    HandoffClients crowd(socketPath(), GetParam().kind, 50, FileHandoff::kMaxMessage + 4096);
    // 3000 is the sender's limit in milliseconds; Taken within it means the crowd did not keep the
    // real start waiting.
    EXPECT_EQ(FileHandoff::send(folder_, {"/real/1.bin", "/real/2.bin"}, 3000),
              FileHandoff::Answer::Taken)
        << "the real sender waited past 3 s";
    // wait returns once every client is done and counts how many connected, got an acknowledgement
    // or were dropped.
    const HandoffClients::Outcome outcome = crowd.wait();
    EXPECT_EQ(outcome.connected, 50u);
    EXPECT_EQ(outcome.acknowledged, 0u);
    EXPECT_EQ(outcome.dropped, 50u) << "every client is dropped by the holder";
    const std::vector<Paths> real = {{"/real/1.bin", "/real/2.bin"}};
    EXPECT_EQ(inbox_.waitFor(1), real);
}

INSTANTIATE_TEST_SUITE_P(FileHandoff, HandoffCrowd,
                         ::testing::Values(CrowdCase{"Silent", HandoffClients::Kind::Silent},
                                           CrowdCase{"Trickling", HandoffClients::Kind::Trickling},
                                           CrowdCase{"Oversized", HandoffClients::Kind::Oversized},
                                           CrowdCase{"Mixed", HandoffClients::Kind::Mixed}),
                         kvirlon::test::RowName());

TEST_F(HandoffSocket, NoHolderMeansNotSentAndTheSocketGoesWithItsHolder) {
    // With no holder listening yet, send gives up with None.
    EXPECT_EQ(FileHandoff::send(folder_, {"/a"}, 300), FileHandoff::Answer::None);
    {
        // The holder lives only in this block, and its destruction must remove the socket file.
        FileHandoff holder(folder_);
        ASSERT_TRUE(holder.listen());
        EXPECT_TRUE(std::filesystem::exists(socketPath()));
    }
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    // A socket left by a holder that died is replaced by the next holder.
    FileHandoff crashed(folder_);
    // The socket file stays behind once the descriptor is closed this way, and serve() then makes
    // a new holder in the same folder, which must take its place.
    ASSERT_TRUE(crashed.listen());
    ::close(crashed.fd());  // gone without cleaning up, as after a crash
    serve();
    EXPECT_EQ(FileHandoff::send(folder_, {"/b"}), FileHandoff::Answer::Taken);
    EXPECT_EQ(inbox_.waitFor(1), std::vector<Paths>{{"/b"}});
}

TEST_F(HandoffSocket, AnotherUsersPathsAreRefused) {
    // Switching to another user needs root; the ASSERT ends the test otherwise.
    ASSERT_EQ(::geteuid(), 0u) << "runs its peer as user 65534, which needs root";
    serve();
    // Let the other user reach the socket at all, so that only the holder's
    // own check stands in its way.
    ::chmod(folder_.c_str(), 0711);
    ::chmod(socketPath().c_str(), 0777);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because once the user id is dropped the process can no
        // longer change its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        // Child exit codes: 0 not taken, 1 taken, 3 could not switch user.
        _exit(FileHandoff::send(folder_, {"/etc/passwd"}, 3000) == FileHandoff::Answer::Taken ? 1
                                                                                              : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: acknowledged, 3: could not become user 65534";
    // After refusing the other user, the holder still serves its own user.
    EXPECT_EQ(FileHandoff::send(folder_, {"/mine"}), FileHandoff::Answer::Taken);
    EXPECT_EQ(inbox_.waitFor(1), std::vector<Paths>{{"/mine"}}) << "nothing of the other user";
}
