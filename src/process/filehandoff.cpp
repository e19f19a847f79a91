/*
 * Builds, checks and carries the handoff messages between a second start and the lock holder.
 * encode and encodeView turn paths into a magic-prefixed, NUL-separated message. sendMessage
 * connects to the holder's socket, retrying while it is missing or refusing, then writes the
 * message, half-closes and reads a one-byte answer. decodeRequest parses either kind back into a
 * Request, and decode keeps only the plain-path kind. listen binds the holder's listening socket,
 * which the destructor closes and unlinks.
 */
#include "filehandoff.h"

#include "filedescriptor.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include <pthread.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvirlon {

namespace {

// Both magics have the same length, so decodeRequest can strip kMagic.size() bytes whichever one
// matched; the static_assert keeps that true.
constexpr std::string_view kMagic = "KVF1";
constexpr std::string_view kViewMagic = "KVV1";
static_assert(kMagic.size() == kViewMagic.size());
// Room in the backlog for a burst of clients while the server is busy.
constexpr int kBacklog = 64;

// A path is valid only when it is non-empty, absolute, at most kMaxPath bytes and free of NUL,
// since NUL ends each field of the message.
bool validPath(std::string_view path) {
    return !path.empty() && path.front() == '/' && path.size() <= FileHandoff::kMaxPath &&
           path.find('\0') == std::string_view::npos;
}

// 1 to 20 decimal digits of a value below 2^64.
bool decimal(std::string_view text, std::uint64_t& out) {
    // More than 20 digits cannot fit in 64 bits. from_chars still rejects 20-digit values above
    // 2^64 - 1 as out of range, and the end check refuses anything after the digits.
    if (text.empty() || text.size() > 20) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, hence >=; the memcpy copies size + 1 bytes to
    // include it.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

void setTimeouts(int fd, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = static_cast<suseconds_t>(ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// While it lives, a write to a socket whose peer has gone fails with EPIPE
// instead of ending the process with SIGPIPE (for this thread only; a
// SIGPIPE raised meanwhile is taken back before the old mask returns).
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the block is not this object's own, so the destructor
        // leaves it in place rather than taking it.
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~NoSigpipe() {
        if (!wasPending_) {
            const timespec none{};
            // A zero timeout makes sigtimedwait only poll: it takes back each SIGPIPE raised while
            // blocked and stops once none is left.
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
};

}  // namespace

FileHandoff::FileHandoff(std::string folder) : path_(std::move(folder) + "/handoff.sock") {}

FileHandoff::~FileHandoff() {
    // Only an object whose listen() succeeded unlinks the path, so one that never listened leaves
    // the socket at that path alone.
    if (fd_ < 0) return;
    FileDescriptor::closeFd(fd_);
    ::unlink(path_.c_str());
}

bool FileHandoff::listen() {
    if (fd_ >= 0) return true;
    sockaddr_un address;
    if (!socketAddress(path_, address)) {
        errno = ENAMETOOLONG;
        return false;
    }
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) return false;
    // Only a holder of the instance lock gets here: whatever lies at the
    // path was left by an ended holder.
    ::unlink(path_.c_str());
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), kBacklog) != 0)
        return false;
    fd_ = fd.release();
    return true;
}

FileHandoff::Answer FileHandoff::send(const std::string& folder,
                                      const std::vector<std::string>& paths, int timeoutMs) {
    return sendMessage(folder, encode(paths), timeoutMs);
}

FileHandoff::Answer FileHandoff::sendView(const std::string& folder, const std::string& path1,
                                          const std::string& path2, std::uint64_t offset,
                                          int timeoutMs) {
    return sendMessage(folder, encodeView(path1, path2, offset), timeoutMs);
}

FileHandoff::Answer FileHandoff::sendMessage(const std::string& folder, const std::string& message,
                                             int timeoutMs) {
    sockaddr_un address;
    // An empty message means encode or encodeView refused the paths; nothing is sent then.
    if (message.empty() || !socketAddress(folder + "/handoff.sock", address)) return Answer::None;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid()) return Answer::None;
        if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The timeouts bound each write and the answer's read, so a holder that accepts but
            // never answers still ends the wait.
            setTimeouts(fd.get(), timeoutMs);
            const NoSigpipe noSigpipe;
            char ack = 0;
            // Shutting down the writing side is what gives the server its end of message (its recv
            // returns 0); only then does it answer.
            if (!fd.writeAll(message) || ::shutdown(fd.get(), SHUT_WR) != 0 ||
                fd.readFully(&ack, 1) != 1)
                return Answer::None;
            return ack == kAck ? Answer::Taken : ack == kRefused ? Answer::Refused : Answer::None;
        }
        // The holder may still be starting and not have made its socket yet.
        if ((errno != ENOENT && errno != ECONNREFUSED) ||
            std::chrono::steady_clock::now() >= deadline)
            return Answer::None;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string FileHandoff::encode(const std::vector<std::string>& paths) {
    // No paths or more than kMaxPaths paths give an empty message, which sendMessage takes as
    // nothing to send.
    if (paths.empty() || paths.size() > kMaxPaths) return {};
    std::string message(kMagic);
    for (const std::string& path : paths) {
        if (!validPath(path)) return {};
        message += path;
        message += '\0';
    }
    return message;
}

std::string FileHandoff::encodeView(const std::string& path1, const std::string& path2,
                                    std::uint64_t offset) {
    if (!validPath(path1) || !validPath(path2)) return {};
    std::string message(kViewMagic);
    message += path1;
    message += '\0';
    message += path2;
    message += '\0';
    // to_string writes plain decimal digits with no sign, which is the form decodeRequest's
    // decimal() accepts.
    message += std::to_string(offset);
    message += '\0';
    return message;
}

std::optional<std::vector<std::string>> FileHandoff::decode(std::string_view message) {
    std::optional<Request> request = decodeRequest(message);
    // A viewer request is turned away here even though it is valid, because decode only returns
    // plain paths.
    if (!request || request->viewAt) return std::nullopt;
    return std::move(request->paths);
}

std::optional<FileHandoff::Request> FileHandoff::decodeRequest(std::string_view message) {
    // kMaxMessage is the largest plain message: 4 + 3 × 4097 = 12295 bytes.
    if (message.size() > kMaxMessage) return std::nullopt;
    const bool view = message.substr(0, kViewMagic.size()) == kViewMagic;
    if (!view && message.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    message.remove_prefix(kMagic.size());
    // The fields, each ended by a NUL.
    std::vector<std::string_view> fields;
    while (!message.empty()) {
        const std::size_t end = message.find('\0');
        // A last field without its NUL, or a fourth field, rejects the message, so nothing may
        // follow the last NUL.
        if (end == std::string_view::npos || fields.size() == kMaxPaths) return std::nullopt;
        fields.push_back(message.substr(0, end));
        message.remove_prefix(end + 1);
    }
    Request request;
    if (view) {
        std::uint64_t offset = 0;
        // A viewer message needs exactly three fields, the last being the offset; after pop_back
        // only the two paths remain to be checked.
        if (fields.size() != 3 || !decimal(fields[2], offset)) return std::nullopt;
        request.viewAt = offset;
        fields.pop_back();
    }
    for (const std::string_view path : fields) {
        if (!validPath(path)) return std::nullopt;
        request.paths.emplace_back(path);
    }
    // A bare magic with no fields ends here.
    if (request.paths.empty()) return std::nullopt;
    return request;
}

}  // namespace kvirlon
