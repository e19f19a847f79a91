// The signals that end the window program: each is recorded in the pipe an
// event loop watches, a second one of the same kind ends the process as if
// there were no handler, one ignored from the start stays ignored, and the
// old handlers come back. Every case runs in a forked child, since it
// changes the process's signal handlers and may end it.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "endsignals.h"
#include "rowname.h"

using kvirlon::EndSignals;
using kvirlon::test::PrintTo;

namespace {

using kvirlon::test::PrintTo;

struct SignalCase {
    const char* name;
    int number;
};

class EndSignal : public ::testing::TestWithParam<SignalCase> {};

// Runs body in a child; its exit status (0..255) or 128 + the signal that
// ended it.
int inChild(int (*body)(int), int number) {
    const pid_t child = ::fork();
    if (child == 0) _exit(body(number));
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

}  // namespace

// Exit codes of the child: 0 all as expected, 1..4 the step that went wrong;
// 128 + N: ended by signal N.
TEST_P(EndSignal, TheFirstIsRecordedTheSecondEndsTheProcess) {
    const int status = inChild(
        [](int number) {
            EndSignals signals;
            if (readable(signals.fd()) || !signals.take().empty()) return 1;
            ::raise(number);
            if (!readable(signals.fd())) return 2;
            if (signals.take() != std::vector<int>{number}) return 3;
            if (!signals.take().empty()) return 4;
            ::raise(number);  // ends the process
            return 0;
        },
        GetParam().number);
    EXPECT_EQ(status, 128 + GetParam().number);
}

TEST_P(EndSignal, IgnoredFromTheStartStaysIgnored) {
    const int status = inChild(
        [](int number) {
            ::signal(number, SIG_IGN);
            EndSignals signals;
            ::raise(number);
            ::raise(number);
            return signals.take().empty() ? 0 : 1;
        },
        GetParam().number);
    EXPECT_EQ(status, 0);
}

TEST_P(EndSignal, TheOldHandlerComesBack) {
    const int status = inChild(
        [](int number) {
            { EndSignals signals; }
            ::raise(number);  // the default action again
            return 0;
        },
        GetParam().number);
    EXPECT_EQ(status, 128 + GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(EndSignals, EndSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM},
                                           SignalCase{"Hangup", SIGHUP},
                                           SignalCase{"Interrupt", SIGINT}),
                         kvirlon::test::RowName());
