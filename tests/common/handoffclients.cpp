/*
 * Drives the crowd of clients from one background thread. The constructor connects every client
 * synchronously, then opens a stop pipe and starts drive, which polls the stop pipe's read end and
 * every open client. On each 100 ms tick it sends what each client still has to send; between
 * ticks it reads single bytes back to note acknowledgements and closed connections. wait and the
 * destructor end the thread by closing the stop pipe's write end and joining it. wait reads the
 * clients' flags only after the join.
 */
#include "handoffclients.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvirlon::test {

namespace {

using Clock = std::chrono::steady_clock;

// Well-formed: the magic, one absolute path, its NUL.
const std::string kTrickled = std::string("KVF1/trickled/file.bin") + '\0';

}  // namespace

// One connection's state, written only by the drive thread once that thread runs; Silent clients
// keep toSend empty, so they never send anything.
struct HandoffClients::Client {
    int fd = -1;
    Kind kind = Kind::Silent;
    std::string toSend;
    std::size_t sent = 0;
    bool connected = false;
    bool acknowledged = false;
    bool dropped = false;
};

HandoffClients::HandoffClients(const std::string& socketPath, Kind kind, std::size_t count,
                               std::size_t oversizeBytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path plus its NUL must fit in sun_path, hence the >= test.
    if (socketPath.size() >= sizeof address.sun_path) throw std::runtime_error("path too long");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    for (std::size_t i = 0; i < count; ++i) {
        auto* c = new Client;
        clients_.push_back(c);
        // Mixed assigns kinds by index modulo 3 in enum order: with count 5 the clients are
        // Silent, Trickling, Oversized, Silent, Trickling.
        c->kind = kind == Kind::Mixed ? static_cast<Kind>(i % 3) : kind;
        if (c->kind == Kind::Trickling) c->toSend = kTrickled;
        if (c->kind == Kind::Oversized) c->toSend = "KVF1/" + std::string(oversizeBytes, 'x');
        c->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (c->fd >= 0 &&
            ::connect(c->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            c->connected = true;
            ::fcntl(c->fd, F_SETFL, O_NONBLOCK);
        } else {
            // A client that failed to connect is marked dropped, so the loop skips it, and stays
            // unconnected, so wait leaves it out.
            c->dropped = true;
        }
    }
    int stop[2];
    if (::pipe2(stop, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    stopRead_ = stop[0];
    stopWrite_ = stop[1];
    thread_ = std::thread(&HandoffClients::drive, this);
}

HandoffClients::~HandoffClients() {
    // Closing the write end wakes the thread's poll with a hangup on stopRead_, which ends its
    // loop.
    if (stopWrite_ >= 0) {
        ::close(stopWrite_);
        stopWrite_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    for (Client* c : clients_) {
        if (c->fd >= 0) ::close(c->fd);
        delete c;
    }
    if (stopRead_ >= 0) ::close(stopRead_);
    if (stopWrite_ >= 0) ::close(stopWrite_);
}

void HandoffClients::drive() {
    driveUntilAllDropped();
    done_ = true;
}

void HandoffClients::driveUntilAllDropped() {
    constexpr auto kTick = std::chrono::milliseconds(100);
    auto nextTick = Clock::now();
    for (;;) {
        // polled[0] is the stop pipe, so polled[i + 1] belongs to open[i].
        std::vector<pollfd> polled{{stopRead_, POLLIN, 0}};
        std::vector<Client*> open;
        for (Client* c : clients_)
            if (!c->dropped) {
                polled.push_back({c->fd, POLLIN, 0});
                open.push_back(c);
            }
        if (open.empty()) break;
        const auto now = Clock::now();
        // The first pass sends at once, because nextTick starts at now.
        if (now >= nextTick) {
            for (Client* c : open) {
                if (c->sent == c->toSend.size()) continue;
                // A trickle sends one byte a tick, the others all they can.
                const std::size_t want =
                    c->kind == Kind::Trickling ? 1 : c->toSend.size() - c->sent;
                const ssize_t n =
                    ::send(c->fd, c->toSend.data() + c->sent, want, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) c->sent += static_cast<std::size_t>(n);
                // After its last byte a trickle shuts down its write side to end the message;
                // kTrickled's 23 bytes, one per tick, take about 2.2 s.
                if (c->kind == Kind::Trickling && c->sent == c->toSend.size())
                    ::shutdown(c->fd, SHUT_WR);
            }
            nextTick = now + kTick;
        }
        // The poll timeout runs to the next tick, rounded up to whole milliseconds and never
        // negative.
        const int wait = static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now()).count());
        if (::poll(polled.data(), polled.size(), wait < 0 ? 0 : wait) < 0 && errno != EINTR) break;
        // Any event on the stop pipe, data or hangup, stops the driving.
        if (polled[0].revents != 0) break;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (polled[i + 1].revents == 0) continue;
            char byte;
            const ssize_t n = ::recv(open[i]->fd, &byte, 1, MSG_DONTWAIT);
            if (n > 0) open[i]->acknowledged = true;
            // A byte back marks an acknowledgement. End of file or a hard error marks the
            // connection closed, while EAGAIN leaves it open.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) open[i]->dropped = true;
        }
    }
}

HandoffClients::Outcome HandoffClients::wait(int timeoutMs) {
    // The crowd's thread ends by itself once every connection is closed.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // done_ is set by drive however its loop ends, a poll error included.
    while (!done_ && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (stopWrite_ >= 0) {
        ::close(stopWrite_);
        stopWrite_ = -1;
    }
    if (thread_.joinable()) thread_.join();
    Outcome out;
    for (const Client* c : clients_) {
        // Clients still open at the deadline count as connected but not dropped.
        if (!c->connected) continue;
        ++out.connected;
        if (c->acknowledged) ++out.acknowledged;
        if (c->dropped) ++out.dropped;
    }
    return out;
}

}  // namespace kvirlon::test
