/*
 * Serves the handoff socket on its own thread. A single poll covers a wake pipe, the listening
 * socket while there is room, and every client still sending. A decoded request moves the client's
 * descriptor into a ticket-keyed waiting map before the receiver is called. answer() queues a
 * reply under a mutex and writes to the wake pipe, and the thread then sends the reply byte. The
 * destructor's 's' byte makes the thread refuse all waiting requests and return.
 */
#include "handoffserver.h"

#include "filedescriptor.h"
#include "filehandoff.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <list>
#include <map>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvirlon {

namespace {

using Clock = std::chrono::steady_clock;

struct Client {
    FileDescriptor fd;
    Clock::time_point deadline;
    std::string message;
};

bool fromOurUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    // SO_PEERCRED gives the credentials the peer had when it connected; a failed query counts as
    // not ours.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Reads what the client has sent so far. True while its message may still
// come; false when it is done with (answered or dropped).
bool readSome(Client& client, std::optional<FileHandoff::Request>& request) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(client.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        // No data yet, or an interrupted call, keeps the client; any other error drops it.
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got == 0) break;  // the client has ended its message
        client.message.append(buffer, static_cast<std::size_t>(got));
        // Checked after each chunk, so a client sending more than kMaxMessage is dropped before
        // anything is decoded.
        if (client.message.size() > FileHandoff::kMaxMessage) return false;
    }
    // False either way, since the client is done with; request tells the caller whether an answer
    // is owed later.
    request = FileHandoff::decodeRequest(client.message);
    return false;
}

// A fresh socket's buffer always has room for one byte; a client that has
// gone meanwhile simply misses it (no SIGPIPE).
void reply(const FileDescriptor& fd, bool taken) {
    const char byte = taken ? FileHandoff::kAck : FileHandoff::kRefused;
    [[maybe_unused]] const ssize_t sent = ::send(fd.get(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace

HandoffServer::HandoffServer(const FileHandoff& handoff, Receiver receiver)
    : receiver_(std::move(receiver)) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "handoff pipe");
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // The thread starts with every signal blocked and keeps it so.
    sigset_t all, old;
    sigfillset(&all);
    // The new thread inherits the creating thread's signal mask, so blocking everything around its
    // creation and restoring afterwards leaves the calling thread unchanged.
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
        thread_ = std::thread(&HandoffServer::serve, this, handoff.fd());
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        FileDescriptor::closeFd(wakeRead_);
        FileDescriptor::closeFd(wakeWrite_);
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void HandoffServer::wake(char why) {
    // One byte tells the thread why it woke: 'a' for queued answers, 's' for stop.
    while (::write(wakeWrite_, &why, 1) < 0 && errno == EINTR) {}
}

void HandoffServer::answer(std::uint64_t ticket, bool taken) {
    {
        std::lock_guard lock(answersMutex_);
        // Answers are only queued here; the server thread matches them to waiting tickets and
        // skips any ticket it no longer holds.
        answers_.emplace_back(ticket, taken);
    }
    wake('a');
}

HandoffServer::~HandoffServer() {
    wake('s');
    // join returns once serve has refused the waiting requests and returned, so the receiver is
    // not called after this.
    thread_.join();
    FileDescriptor::closeFd(wakeRead_);
    FileDescriptor::closeFd(wakeWrite_);
}

void HandoffServer::serve(int listenFd) {
    std::list<Client> clients;
    std::map<std::uint64_t, FileDescriptor> waiting;  // requests handed on, not yet answered
    std::uint64_t tickets = 0;
    std::vector<pollfd> polled;
    const auto refuseWaiting = [&] {
        for (const auto& [ticket, fd] : waiting) reply(fd, false);
    };
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Late clients go; the next deadline bounds the wait.
        clients.remove_if([&](const Client& c) { return c.deadline <= now; });
        int timeoutMs = -1;
        for (const Client& c : clients) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(c.deadline - now).count();
            // ceil rounds up: a deadline 0.3 ms away waits 1 ms rather than a busy 0 ms. With no
            // clients timeoutMs stays -1 and poll waits without limit.
            timeoutMs = timeoutMs < 0 ? static_cast<int>(left)
                                      : std::min(timeoutMs, static_cast<int>(left));
        }
        polled.clear();
        polled.push_back({wakeRead_, POLLIN, 0});
        const bool room = clients.size() < kMaxClients;
        // poll ignores a negative fd, so at kMaxClients new connections stay in the backlog while
        // client entries still start at index 2.
        polled.push_back({room ? listenFd : -1, POLLIN, 0});
        for (const Client& c : clients) polled.push_back({c.fd.get(), POLLIN, 0});
        if (::poll(polled.data(), polled.size(), timeoutMs) < 0 && errno != EINTR)
            return refuseWaiting();
        if (polled[0].revents != 0) {
            char why[64];
            bool stop = false;
            for (ssize_t got; (got = ::read(wakeRead_, why, sizeof why)) > 0;)
                stop = stop || std::find(why, why + got, 's') != why + got;
            std::vector<std::pair<std::uint64_t, bool>> answers;
            {
                std::lock_guard lock(answersMutex_);
                answers.swap(answers_);
            }
            for (const auto& [ticket, taken] : answers) {
                const auto it = waiting.find(ticket);
                if (it == waiting.end()) continue;
                reply(it->second, taken);
                waiting.erase(it);
            }
            // Answers queued before the stop are sent first; whatever is still waiting is refused.
            if (stop) return refuseWaiting();
        }

        std::size_t i = 2;
        for (auto it = clients.begin(); it != clients.end(); ++i) {
            if (polled[i].revents == 0) {
                ++it;
                continue;
            }
            std::optional<FileHandoff::Request> request;
            if (readSome(*it, request)) {
                ++it;
                continue;
            }
            if (request) {
                const std::uint64_t ticket = ++tickets;
                // The descriptor moves into waiting before the receiver runs, so an answer for
                // this ticket finds it even when answer() is called from within the receiver.
                waiting.emplace(ticket, std::move(it->fd));
                receiver_(ticket, std::move(*request));
            }
            it = clients.erase(it);
        }

        if (room && polled[1].revents != 0) {
            // Accepts until the backlog is empty or the limit is reached; the listening socket is
            // non-blocking, so an empty backlog ends the loop.
            while (clients.size() < kMaxClients) {
                FileDescriptor peer(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
                if (!peer.valid()) break;  // none waiting any more (or a failed accept)
                // A peer of another user is closed at once, without an answer.
                if (!fromOurUser(peer.get())) continue;
                clients.push_back(
                    Client{std::move(peer),
                           Clock::now() + std::chrono::milliseconds(kMessageDeadlineMs),
                           {}});
            }
        }
    }
}

}  // namespace kvirlon
