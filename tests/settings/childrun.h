#pragma once
// Runs a piece of a test in a forked child, for what the test process itself
// must not do: take the rights of an ordinary user (root may read and write
// anything), lower a resource limit, or risk blocking for good.

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <exception>
#include <functional>
#include <string>

#include "filedescriptor.h"

namespace kvirlon::test {

struct ChildOptions {
    // As root, become user and group 65534 ("nobody") before running. The
    // folders the child works in must let that user in.
    bool ordinaryUser = true;
    // When set, the most bytes the child may write to a file (writes beyond
    // fail with EFBIG, as on a full disk, instead of raising SIGXFSZ).
    long fileSizeLimit = -1;
    // The child is ended after this many seconds: a blocked call fails.
    unsigned timeoutSeconds = 20;
};

// Runs body in a forked child and gives back what it returned: the empty
// text for success, else a description of what went wrong. A child that
// throws, hangs or crashes gives a description too.
inline std::string runInChild(const std::function<std::string()>& body,
                              const ChildOptions& options = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    FileDescriptor readEnd(fds[0]);
    FileDescriptor writeEnd(fds[1]);
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        readEnd.close();
        std::string message;
        if (options.ordinaryUser && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            message = "cannot become user 65534";
        } else {
            if (options.fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                                   static_cast<rlim_t>(options.fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            ::alarm(options.timeoutSeconds);
            try {
                message = body();
            } catch (const std::exception& e) {
                message = std::string("exception: ") + e.what();
            } catch (...) {
                message = "unknown exception";
            }
        }
        writeEnd.writeAll(message);
        writeEnd.close();
        ::_exit(0);
    }
    writeEnd.close();
    std::string message;
    readEnd.readAll(message);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return "waitpid failed";
    if (WIFSIGNALED(status))
        return "child ended by signal " + std::to_string(WTERMSIG(status)) +
               (WTERMSIG(status) == SIGALRM ? " (it blocked)" : "");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
    return message;
}

}  // namespace kvirlon::test
