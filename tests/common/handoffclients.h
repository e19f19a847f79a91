#pragma once
// A crowd of clients that misbehave on the handoff socket, for tests that
// show the holder stays responsive: each connects at once and then, on a
// thread of the crowd's own,
//   Silent     sends nothing and never ends its message;
//   Trickling  sends a well-formed message one byte every 100 ms (so the
//              whole takes about 2 s) and then ends it;
//   Oversized  sends more than any message may hold and never ends it;
//   Mixed      the three in turn.
// The crowd watches what comes back: an acknowledgement byte, or the holder
// closing the connection.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace kvirlon::test {

class HandoffClients {
public:
    enum class Kind { Silent, Trickling, Oversized, Mixed };

    // Connects count clients to the socket at socketPath (the connects must
    // succeed: the holder listens). Oversized clients send oversizeBytes.
    HandoffClients(const std::string& socketPath, Kind kind, std::size_t count,
                   std::size_t oversizeBytes);
    ~HandoffClients();  // stops the crowd, closing what is still open
    HandoffClients(const HandoffClients&) = delete;
    HandoffClients& operator=(const HandoffClients&) = delete;

    struct Outcome {
        std::size_t connected = 0;     // clients that got a connection
        std::size_t acknowledged = 0;  // clients that received any byte back
        std::size_t dropped = 0;       // clients whose connection the holder closed
    };
    // Waits until the holder has closed every connection (or timeoutMs has
    // passed; then `dropped` falls short) and says what came back.
    Outcome wait(int timeoutMs = 15000);

private:
    struct Client;
    void drive();
    void driveUntilAllDropped();

    std::vector<Client*> clients_;
    std::atomic<bool> done_{false};
    int stopRead_ = -1;
    int stopWrite_ = -1;
    std::thread thread_;
};

}  // namespace kvirlon::test
