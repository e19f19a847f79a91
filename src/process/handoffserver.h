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
// A valid message is acknowledged, then its request goes to the receiver.
//
// The receiver runs on the server's thread, one message at a time; it must
// not block for long (it should only pass the request on). The thread takes
// no signals: they all go to the program's other threads.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filehandoff.h"

namespace kvirlon {

class HandoffServer {
public:
    using Receiver = std::function<void(FileHandoff::Request request)>;

    static constexpr int kMessageDeadlineMs = 1000;
    static constexpr std::size_t kMaxClients = 64;

    // Starts serving handoff, which must be listening and outlive this
    // object. Throws std::system_error when the thread cannot be started.
    HandoffServer(const FileHandoff& handoff, Receiver receiver);
    // Stops the thread (promptly, whatever the clients do) and drops the
    // connections still open; the receiver is not called afterwards.
    ~HandoffServer();
    HandoffServer(const HandoffServer&) = delete;
    HandoffServer& operator=(const HandoffServer&) = delete;

private:
    void serve(int listenFd);

    Receiver receiver_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
};

}  // namespace kvirlon
