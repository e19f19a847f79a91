/*
 * Runs a test part as an ordinary user by forking. The child drops root, applies optional
 * file-size and time limits, runs the part and writes a Message header plus the part's text to a
 * pipe. The parent reads all of it, reaps the child and turns anything but success into
 * std::runtime_error. asOrdinaryUser runs the part in-process when not root, runInChild returns
 * the error text instead of throwing, and giveToOrdinaryUser hands paths to the ordinary ids
 * beforehand.
 */
#include "ordinaryuser.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "filedescriptor.h"

namespace kvirlon::test {
namespace {

// What the child sends: a status letter, the two user ids, then the text
// (the case's result, or what went wrong).
enum class Status : char { Ok = 'O', Failed = 'F' };

// Copied byte for byte into and out of the pipe; after fork both sides are the same program, so
// the layout agrees.
struct Message {
    Status status;
    uid_t uid;
    uid_t euid;
};

std::string encode(Status status, const std::string& text) {
    Message head{};
    head.status = status;
    head.uid = ::getuid();
    head.euid = ::geteuid();
    // The header's raw bytes come first, so the text starts at sizeof(Message).
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    return out + text;
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Runs the part; the failure text when it threw or failed an assertion.
bool runPart(const std::function<std::string()>& part, std::string& text) {
    // A failure recorded before the part ran can't be told from a new one, so in that case only an
    // exception counts as failure.
    const bool failedBefore = ::testing::Test::HasFailure();
    try {
        text = part();
        if (failedBefore || !::testing::Test::HasFailure()) return true;
        text = "a gtest assertion failed in the case";
    } catch (const std::exception& e) {
        text = std::string("the case threw: ") + e.what();
    } catch (...) {
        text = "the case threw a non-standard exception";
    }
    return false;
}

// The child's side: drop root when asked, set the limits, run the part,
// send what came of it.
[[noreturn]] void runChild(int writeFd, const std::function<std::string()>& part,
                           const ChildOptions& options) {
    FileDescriptor out(writeFd);
    std::string message;
    const bool drop = options.ordinaryUser && ::geteuid() == 0;
    // Groups, then gid, then uid: once the uid is no longer root the others could not be changed.
    if (drop && ::setgroups(0, nullptr) != 0)
        message = encode(Status::Failed, errnoText("setgroups"));
    else if (drop && ::setgid(kOrdinaryGid) != 0)
        message = encode(Status::Failed, errnoText("setgid"));
    else if (drop && ::setuid(kOrdinaryUid) != 0)
        message = encode(Status::Failed, errnoText("setuid"));
    else if (options.ordinaryUser && (::getuid() == 0 || ::geteuid() == 0))
        message = encode(Status::Failed, "still root after setuid");
    else {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        if (options.fileSizeLimit >= 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                               static_cast<rlim_t>(options.fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::alarm(options.timeoutSeconds);
        std::string text;
        // The alarm set above ends a part that runs too long with SIGALRM, which the parent
        // reports as a signal death.
        const bool ok = runPart(part, text);
        message = encode(ok ? Status::Ok : Status::Failed, text);
    }
    // _exit: the parent's atexit handlers, gtest's among them, and its
    // buffered output belong to the parent.
    ::_exit(out.writeAll(message) && out.close() ? 0 : 3);
}

// Forks, runs the part in the child and waits for it. Throws
// std::runtime_error for anything but a part that returned.
OrdinaryRun runForked(const std::function<std::string()>& part, const ChildOptions& options) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(errnoText("pipe2"));
    FileDescriptor in(fds[0]);
    const pid_t child = ::fork();
    if (child < 0) {
        FileDescriptor::closeFd(fds[1]);
        throw std::runtime_error(errnoText("fork"));
    }
    // The child closes its copy of the read end and never returns from runChild.
    if (child == 0) {
        in.close();
        runChild(fds[1], part, options);
    }
    // The parent must close its write end, or readAll would never see end of file.
    FileDescriptor::closeFd(fds[1]);

    std::string message;
    // Reading before waiting lets a child whose message exceeds the pipe's capacity finish
    // writing.
    const bool readOk = in.readAll(message);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error(errnoText("waitpid"));
    if (!readOk) throw std::runtime_error(errnoText("reading from the child"));
    if (WIFSIGNALED(status))
        throw std::runtime_error("the child died of signal " + std::to_string(WTERMSIG(status)) +
                                 (WTERMSIG(status) == SIGALRM ? " (it blocked)" : ""));
    // A zero exit that sent fewer bytes than a header is treated as a failure too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.size() < sizeof(Message))
        throw std::runtime_error("the child exited with status " +
                                 std::to_string(WEXITSTATUS(status)));

    Message head;
    std::memcpy(&head, message.data(), sizeof head);
    std::string text = message.substr(sizeof head);
    if (head.status != Status::Ok) throw std::runtime_error(text);
    return OrdinaryRun{head.uid, head.euid, std::move(text)};
}

}  // namespace

OrdinaryRun asOrdinaryUser(const std::function<std::string()>& part) {
    // Without root there is nothing to drop, so the part runs in this process with the current
    // ids.
    if (::geteuid() != 0) {
        std::string text;
        if (!runPart(part, text)) throw std::runtime_error(text);
        return OrdinaryRun{::getuid(), ::geteuid(), std::move(text)};
    }
    return runForked(part, ChildOptions{});
}

std::string runInChild(const std::function<std::string()>& body, const ChildOptions& options) {
    try {
        return runForked(body, options).result;
    } catch (const std::runtime_error& e) {
        // Failures come back as their text, so the caller checks the returned string.
        return e.what();
    }
}

void giveToOrdinaryUser(const std::string& path) {
    // Only root gives the path away; other users leave it as it is.
    if (::geteuid() != 0) return;
    const auto give = [](const std::filesystem::path& p) {
        // lchown changes a symlink itself rather than its target.
        if (::lchown(p.c_str(), kOrdinaryUid, kOrdinaryGid) != 0)
            throw std::filesystem::filesystem_error(
                "chown", p, std::error_code(errno, std::generic_category()));
    };
    give(path);
    // symlink_status keeps a symlink to a directory from being walked, and the recursive iterator
    // does not follow symlinks inside the tree either.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path)))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            give(entry.path());
}

}  // namespace kvirlon::test
