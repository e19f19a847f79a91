#pragma once
// Runs the real kvirlon-cli program for the end-to-end tests, with the
// standard descriptors, environment and extra descriptors a case needs.
//
// The child's environment is the test's own without any locale variable,
// plus LC_ALL=C (plain English messages) unless the case sets its own
// locale variables.

#include <sys/types.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvirlon::test {

struct CliRun {
    CliRun() = default;
    CliRun(std::vector<std::string> arguments, std::vector<std::string> environment = {})
        : args(std::move(arguments)), env(std::move(environment)) {}

    std::vector<std::string> args;
    std::vector<std::string> env;           // "NAME=value" added to the child's environment
    std::vector<int> closed;                // of 0, 1, 2: closed in the child
    std::optional<std::string> input;       // written to the child's standard input (a pipe)
    int stdinFd = -1;                       // otherwise: this descriptor as standard input
    int stdoutFd = -1;                      // this descriptor as standard output (else captured)
    int stderrFd = -1;                      // this descriptor as standard error (else captured)
    std::vector<std::pair<int, int>> dups;  // {descriptor here, number in the child}
    std::vector<int> closeAfterStart;       // descriptors here, closed once the child runs
    bool asNobody = false;                  // run as uid/gid 65534 (the tests run as root in CI)
};

struct CliResult {
    int status = -1;  // exit status, or -1 when the child ended by a signal
    int signal = 0;   // the signal that ended it
    std::string out, err;
    long maxRssKiB = 0;
};

// Starts the program; pid or -1. Standard output and error go to outFd and
// errFd (which must be set).
pid_t startCli(const CliRun& run, int outFd, int errFd, int stdinFd);

// Waits for pid; fills status, signal and maxRssKiB.
void finishCli(pid_t pid, CliResult& result);

// Runs the program to its end and captures what it wrote.
CliResult runCli(const CliRun& run);

// A file's bytes, and a check that it still holds them.
class Snapshot {
public:
    void add(const std::string& path);
    // Empty when every file is as it was; otherwise which ones changed.
    std::string changed() const;

private:
    std::vector<std::pair<std::string, std::string>> files_;
};

// All bytes that can be read from fd until its end.
std::string drainFd(int fd);

}  // namespace kvirlon::test
