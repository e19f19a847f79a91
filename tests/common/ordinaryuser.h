#pragma once
// Parts of a test run in a forked child, and permission cases as an
// ordinary user. File permissions do not stop root,
// and the test suites run as root in CI, so a test whose case needs a file
// or folder that cannot be read or written runs that case through
// asOrdinaryUser: as root, in a child process that gives up root for good
// (no supplementary groups, gid and uid 65534, "nobody") before it runs the
// case; otherwise in this process, since the permissions already count.
//
// The case reports what it saw as a string, which comes back to the test
// through a pipe; the test checks it, and checks `uid` so that it cannot
// pass as root without having tested anything. The case itself should not
// use gtest assertions (they would fail in the child only); one that does
// fail makes asOrdinaryUser throw.

#include <sys/types.h>
#include <functional>
#include <string>

namespace kvirlon::test {

// The ids a case runs with when the suite runs as root.
inline constexpr uid_t kOrdinaryUid = 65534;
inline constexpr gid_t kOrdinaryGid = 65534;

struct OrdinaryRun {
    uid_t uid;           // the real user id the case ran with
    uid_t euid;          // the effective user id the case ran with
    std::string result;  // what the case returned
};

// Runs `part` as an ordinary user (see above). Throws std::runtime_error
// when the child cannot give up root, when `part` throws (with its message)
// or fails a gtest assertion, or when the child dies or exits on its own.
OrdinaryRun asOrdinaryUser(const std::function<std::string()>& part);

// What runInChild does besides forking.
struct ChildOptions {
    // As root, give up root for the child as asOrdinaryUser does. The
    // folders the child works in must let that user in.
    bool ordinaryUser = true;
    // When set, the most bytes the child may write to a file (writes beyond
    // fail with EFBIG, as on a full disk, instead of raising SIGXFSZ).
    long fileSizeLimit = -1;
    // The child is ended after this many seconds: a call that blocks fails.
    unsigned timeoutSeconds = 20;
};

// Runs `body` in a forked child, always (also when not root), for what the
// test process itself must not do: take the rights of an ordinary user,
// lower a resource limit, or risk blocking for good. Gives back what body
// returned, or a description of what went wrong: the child could not give
// up root, body threw, failed a gtest assertion, blocked or crashed.
// Tests use "" for success and a description otherwise.
std::string runInChild(const std::function<std::string()>& body, const ChildOptions& options = {});

// Gives `path` and everything below it to the ordinary user when this
// process is root, so that the case can reach (and, where the test's modes
// allow, change) the test's files; does nothing otherwise. Throws
// std::filesystem::filesystem_error when a chown fails.
void giveToOrdinaryUser(const std::string& path);

}  // namespace kvirlon::test
