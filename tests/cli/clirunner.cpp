/*
 * Starts the CLI binary at KVIRLON_CLI_PATH as a child and collects its exit status, terminating
 * signal, peak memory and output. runCli makes close-on-exec descriptors for output, error and
 * optional piped input, then hands them to startCli. It feeds the input and has finishCli reap the
 * child before it reads the captured temporary files. startCli builds argv and the environment
 * from CliRun, then either forks and drops its ids by hand (asNobody) or uses posix_spawn with
 * file actions.
 */
#include "clirunner.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace kvirlon::test {

namespace {

// Names match by prefix: any name beginning with LC_, but LANG and LANGUAGE only with the '='
// right after them, so LANGX=1 is kept.
bool isLocaleVariable(const char* entry) {
    return std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "LANG=", 5) == 0 ||
           std::strncmp(entry, "LANGUAGE=", 9) == 0;
}

// For example, a parent holding LANG=x and HOME=/h and a case env of {"FOO=1"} give HOME=/h,
// LC_ALL=C, FOO=1; the case's own entries always come last.
std::vector<std::string> childEnvironment(const CliRun& run) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!isLocaleVariable(*e)) env.emplace_back(*e);
    bool ownLocale = false;
    for (const std::string& e : run.env) ownLocale = ownLocale || isLocaleVariable(e.c_str());
    if (!ownLocale) env.emplace_back("LC_ALL=C");
    env.insert(env.end(), run.env.begin(), run.env.end());
    return env;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

pid_t startCli(const CliRun& run, int outFd, int errFd, int stdinFd) {
    std::vector<char*> argv{const_cast<char*>(KVIRLON_CLI_PATH)};
    for (const auto& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment(run);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // A descriptor that already has the number it must have in the child is
    // not moved by dup2, so it would keep its close-on-exec flag and be gone
    // in the program: let it through the exec instead.
    for (const auto& [from, to] : run.dups)
        if (from == to) ::fcntl(from, F_SETFD, 0);

    if (run.asNobody) {
        // Everything the child needs is built before the fork.
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        if (stdinFd >= 0) ::dup2(stdinFd, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        // These dup2 calls run after 0, 1 and 2 are set, so a pair that targets one of those
        // numbers overrides stdinFd, outFd or errFd.
        for (const auto& [from, to] : run.dups) ::dup2(from, to);
        for (int fd : run.closed) ::close(fd);
        // Groups go first and the gid before the uid, since after setuid the child could no longer
        // change them; exit code 126 marks a failed drop and 127 a failed exec.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(126);
        ::execve(KVIRLON_CLI_PATH, argv.data(), envp.data());
        ::_exit(127);
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&fa, stdinFd, 0);
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, errFd, 2);
    for (const auto& [from, to] : run.dups) posix_spawn_file_actions_adddup2(&fa, from, to);
    for (int fd : run.closed) posix_spawn_file_actions_addclose(&fa, fd);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, KVIRLON_CLI_PATH, &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The file actions apply in the order they were added, as in the fork branch; a failed spawn
    // gives -1.
    return rc == 0 ? pid : -1;
}

void finishCli(pid_t pid, CliResult& r) {
    int status = 0;
    struct rusage ru {};
    // The wait is retried when a signal interrupts it; on Linux, ru_maxrss is in kilobytes.
    while (::wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {}
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    r.maxRssKiB = ru.ru_maxrss;
}

CliResult runCli(const CliRun& run) {
    char outName[] = "/tmp/kvirlon-cli-out-XXXXXX";
    char errName[] = "/tmp/kvirlon-cli-err-XXXXXX";
    // Close-on-exec everywhere: the child gets only what the case gives it.
    const int out = run.stdoutFd >= 0 ? ::fcntl(run.stdoutFd, F_DUPFD_CLOEXEC, 3)
                                      : ::mkostemp(outName, O_CLOEXEC);
    const int err = run.stderrFd >= 0 ? ::fcntl(run.stderrFd, F_DUPFD_CLOEXEC, 3)
                                      : ::mkostemp(errName, O_CLOEXEC);
    int pipeFds[2] = {-1, -1};
    int in = run.stdinFd;
    if (run.input) {
        // Both pipe ends are close-on-exec, so the read end reaches the child only through the
        // dup2 onto 0.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
        in = pipeFds[0];
    }
    CliResult r;
    const pid_t pid = startCli(run, out, err, in);
    // These are closed only after the start, so the child has already got its copies.
    for (int fd : run.closeAfterStart) ::close(fd);
    if (run.input) {
        ::close(pipeFds[0]);
        ::signal(SIGPIPE, SIG_IGN);  // the child may stop reading early
        const char* p = run.input->data();
        // A short write just advances p. Any error, such as EPIPE once the child has closed its
        // input, ends the feeding, and closing the write end gives the child end of file.
        for (std::size_t left = run.input->size(); left > 0;) {
            const ssize_t n = ::write(pipeFds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(pipeFds[1]);
    }
    ::close(out);
    ::close(err);
    // Reaping before reading means the child has finished writing the temporary files; when the
    // start failed, status stays -1.
    if (pid > 0) finishCli(pid, r);
    if (run.stdoutFd < 0) {
        r.out = readFile(outName);
        ::unlink(outName);
    }
    if (run.stderrFd < 0) {
        r.err = readFile(errName);
        ::unlink(errName);
    }
    return r;
}

void Snapshot::add(const std::string& path) {
    files_.emplace_back(path, readFile(path));
}

std::string Snapshot::changed() const {
    std::string names;
    for (const auto& [path, bytes] : files_)
        if (readFile(path) != bytes) names += path + " ";
    return names;
}

std::string drainFd(int fd) {
    std::string s;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // An interrupted read is retried; end of file or any other error ends the loop with what
        // was read so far.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
}

}  // namespace kvirlon::test
