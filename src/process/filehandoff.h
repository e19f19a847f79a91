#pragma once
// Hands the paths of a second start to the running instance of the program.
//
// The instance that holds the single-instance lock (instancelock.h) listens
// on a Unix-domain stream socket "handoff.sock" in the lock's private 0700
// folder. A second start connects, sends one message and waits for a
// one-byte answer, given once the holder's window has taken the request (or
// refused it, while closing).
//
// Message: the 4 bytes "KVF1", then 1 to 3 paths, each non-empty, absolute
// (starting with '/') and at most kMaxPath bytes, each followed by one NUL
// byte; nothing after the last NUL. A request for the difference viewer
// (`kvirlon --view A B [OFFSET]`) is "KVV1", two such paths, then the offset
// in decimal digits (1 to 20, at most 2^64 - 1, no sign or blank) and one
// NUL byte; the holder then opens a viewer over the two files at that
// offset. Paths are bytes, as the system takes them. The sender ends it by shutting down its
// writing side. The holder (handoffserver.h serves the socket) takes a
// message only from a process of its own effective user id (SO_PEERCRED),
// reads at most kMaxMessage bytes, gives the whole message a deadline, and
// never does anything with the paths but hand them on. Anything else is
// dropped without an answer.

#include <cstdint>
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
    // The holder's answers to a valid message: taken, or refused (the
    // holder is closing).
    static constexpr char kAck = 'K';
    static constexpr char kRefused = 'N';
    enum class Answer {
        Taken,
        Refused,
        None,  // no holder, no valid message, or no answer in time
    };

    // What a valid message asks for.
    struct Request {
        std::vector<std::string> paths;       // 1 to 3; for the viewer 2
        std::optional<std::uint64_t> viewAt;  // the viewer's offset; none: fill the fields
        friend bool operator==(const Request&, const Request&) = default;
    };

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
    // to the holder in folder and waits up to timeoutMs for its answer.
    // Retries the connection for up to timeoutMs while the holder has not
    // yet made its socket.
    static Answer send(const std::string& folder, const std::vector<std::string>& paths,
                       int timeoutMs = 10000);
    // The same for a request for the viewer over path1 and path2 at offset.
    static Answer sendView(const std::string& folder, const std::string& path1,
                           const std::string& path2, std::uint64_t offset, int timeoutMs = 10000);

    // The message for paths; empty when they cannot form a valid one.
    static std::string encode(const std::vector<std::string>& paths);
    // The message for a viewer request; empty when a path is not valid.
    static std::string encodeView(const std::string& path1, const std::string& path2,
                                  std::uint64_t offset);
    // The paths of a valid "KVF1" message; nothing otherwise.
    static std::optional<std::vector<std::string>> decode(std::string_view message);
    // The request of a valid message of either kind; nothing otherwise.
    static std::optional<Request> decodeRequest(std::string_view message);

private:
    static Answer sendMessage(const std::string& folder, const std::string& message, int timeoutMs);

    std::string path_;
    int fd_ = -1;
};

}  // namespace kvirlon
