#pragma once
// Serves the handoff socket (filehandoff.h) on a thread of its own, so that
// no client, however slow or silent, can hold up the thread that owns the
// window.
//
// Every connection is read without blocking, many at once (up to
// kMaxClients; further ones wait in the socket's backlog until a place is
// free). Each has kMessageDeadlineMs from its accept to send its whole
// message and end it; a client that is late, sends more than
// FileHandoff::kMaxMessage bytes, is not of our own effective user or sends
// a message that FileHandoff::decode refuses is dropped without an answer.
// A valid message's request goes to the receiver with a ticket, and the
// client waits for answer(ticket): FileHandoff::kAck when the request was
// taken, FileHandoff::kRefused when not. Requests still unanswered when the
// server stops are refused, so a second start never hears "taken" for a
// request that nobody took.
//
// The receiver runs on the server's thread, one message at a time; it must
// not block for long (it should only pass the request on). The thread takes
// no signals: they all go to the program's other threads.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "filehandoff.h"

namespace kvirlon {

class HandoffServer {
public:
    using Receiver = std::function<void(std::uint64_t ticket, FileHandoff::Request request)>;

    static constexpr int kMessageDeadlineMs = 1000;
    static constexpr std::size_t kMaxClients = 64;

    // Starts serving handoff, which must be listening and outlive this
    // object. Throws std::system_error when the thread cannot be started.
    HandoffServer(const FileHandoff& handoff, Receiver receiver);
    // Stops the thread (promptly, whatever the clients do) and drops the
    // connections still open (refusing the requests not yet answered); the
    // receiver is not called afterwards.
    ~HandoffServer();
    HandoffServer(const HandoffServer&) = delete;
    HandoffServer& operator=(const HandoffServer&) = delete;

    // The request of `ticket` was taken (or refused); any thread, once per
    // ticket. Without effect after the server has stopped.
    void answer(std::uint64_t ticket, bool taken);

private:
    void serve(int listenFd);
    void wake(char why);

    Receiver receiver_;
    std::mutex answersMutex_;
    std::vector<std::pair<std::uint64_t, bool>> answers_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
};

}  // namespace kvirlon
