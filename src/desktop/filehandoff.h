#pragma once
// Hands the paths of a second start to the running instance of the program.
//
// The instance that holds the single-instance lock (instancelock.h) listens
// on a Unix-domain stream socket "handoff.sock" in the lock's private 0700
// folder. A second start connects, sends one message and waits for a
// one-byte acknowledgement; the holder then fills its fields with the paths.
//
// Message: the 4 bytes "KVF1", then 1 to 3 paths, each non-empty, absolute
// (starting with '/') and at most kMaxPath bytes, each followed by one NUL
// byte; nothing after the last NUL. The sender ends it by shutting down its
// writing side. The holder (handoffserver.h serves the socket) takes a
// message only from a process of its own effective user id (SO_PEERCRED),
// reads at most kMaxMessage bytes, gives the whole message a deadline, and
// never does anything with the paths but hand them on. Anything else is
// dropped without an answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvirlon {

class FileHandoff {
public:
    static constexpr std::size_t kMaxPaths = 3;
    static constexpr std::size_t kMaxPath = 4096;
    static constexpr std::size_t kMaxMessage = 4 + kMaxPaths * (kMaxPath + 1);
    // The holder's answer to a valid message.
    static constexpr char kAck = 'K';

    // The socket "handoff.sock" in folder (the instance lock's folder, which
    // must exist and be private). Nothing is touched before listen().
    explicit FileHandoff(std::string folder);
    ~FileHandoff();  // closes the socket and removes it if this object made it
    FileHandoff(const FileHandoff&) = delete;
    FileHandoff& operator=(const FileHandoff&) = delete;

    // The holder's side. Call only while holding the instance lock: a socket
    // left by an ended holder is replaced. False (errno set) when the socket
    // cannot be made; the program then simply runs without handoff.
    bool listen();
    // The listening socket (non-blocking, close-on-exec), for the server;
    // -1 before listen().
    int fd() const { return fd_; }

    // The second start's side: sends paths (which must form a valid message)
    // to the holder in folder and waits up to timeoutMs for its
    // acknowledgement. Retries the connection for up to timeoutMs while the
    // holder has not yet made its socket. True when the holder acknowledged.
    static bool send(const std::string& folder, const std::vector<std::string>& paths,
                     int timeoutMs = 10000);

    // The message for paths; empty when they cannot form a valid one.
    static std::string encode(const std::vector<std::string>& paths);
    // The paths of a valid message; nothing otherwise.
    static std::optional<std::vector<std::string>> decode(std::string_view message);

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace kvirlon
