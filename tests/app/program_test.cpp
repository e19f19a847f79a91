// The real program file, started as a process: its messages on standard
// error, its exit status, and what it leaves in its settings files. It runs
// from a copy in a temporary folder (so its settings land beside it), on
// Qt's offscreen platform, with its own runtime folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rowname.h"
#include "tempdir.h"

using kvirlon::test::PrintTo;
using kvirlon::test::readFile;
using kvirlon::test::TempDir;
using Clock = std::chrono::steady_clock;

namespace {

// One start of the program copy in folder "app" of a temporary folder.
class ProgramRun {
public:
    enum class Stdout { Pipe, DevFull, Closed };

    explicit ProgramRun(const TempDir& dir) : dir_(dir) {
        std::filesystem::create_directory(dir.file("app"));
        std::filesystem::copy_file(KVIRLON_PROGRAM, program());
        runtime_ = dir.file("run");
        ::mkdir(runtime_.c_str(), 0700);
    }
    ~ProgramRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) ::close(err_);
    }

    std::string program() const { return dir_.file("app/kvirlon"); }
    // Starts find the running instance of `other` (the same runtime folder).
    void shareRuntimeOf(const ProgramRun& other) { runtime_ = other.runtime_; }
    const std::string& runtime() const { return runtime_; }

    // env: more "NAME=value" entries; fileSizeLimit: when set, writes beyond
    // that many bytes fail with EFBIG (SIGXFSZ ignored), as on a full disk.
    void start(const std::vector<std::string>& args, Stdout out = Stdout::Pipe,
               const std::vector<std::string>& env = {}, long fileSizeLimit = -1) {
        int errPipe[2];
        ASSERT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
        const std::string prog = program();
        const std::string runtimeVar = "XDG_RUNTIME_DIR=" + runtime_;
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::dup2(errPipe[1], 2);
            if (out == Stdout::Closed) {
                ::close(1);
            } else {
                const int fd = ::open(out == Stdout::DevFull ? "/dev/full" : "/dev/null", O_WRONLY);
                ::dup2(fd, 1);
            }
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::putenv(const_cast<char*>(runtimeVar.c_str()));
            for (const std::string& entry : env) ::putenv(const_cast<char*>(entry.c_str()));
            if (fileSizeLimit >= 0) {
                ::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                                   static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            std::vector<char*> argv{const_cast<char*>(prog.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(prog.c_str(), argv.data());
            _exit(127);
        }
        ::close(errPipe[1]);
        err_ = errPipe[0];
    }

    // Standard error so far, read until it holds needle or the program has
    // closed it, at most timeoutMs.
    std::string stderrUntil(const std::string& needle, int timeoutMs = 20000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (stderr_.find(needle) == std::string::npos && Clock::now() < deadline) {
            pollfd p{err_, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            char buffer[512];
            const ssize_t n = ::read(err_, buffer, sizeof buffer);
            if (n <= 0) break;
            stderr_.append(buffer, static_cast<std::size_t>(n));
        }
        return stderr_;
    }

    // Waits until path exists (the program has got that far), at most 20 s.
    bool waitFor(const std::string& path) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(path) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::filesystem::exists(path);
    }

    void signal(int number) { ::kill(pid_, number); }

    // The exit status (128 + N after signal N), or -1 when it has not ended
    // within timeoutMs. elapsedMs: how long it took.
    int wait(int timeoutMs, long* elapsedMs = nullptr) {
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            const pid_t got = ::waitpid(pid_, &status, WNOHANG);
            if (got == pid_) {
                pid_ = -1;
                if (elapsedMs)
                    *elapsedMs = static_cast<long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                            .count());
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    const TempDir& dir_;
    std::string runtime_;
    pid_t pid_ = -1;
    int err_ = -1;
    std::string stderr_;
};

}  // namespace

TEST(Program, ALockFolderOfAnotherUserTurnsTheCheckOffAndSaysWhy) {
    ASSERT_EQ(::geteuid(), 0u) << "gives the folder to user 65534, which needs root";
    TempDir dir;
    ProgramRun run(dir);
    const std::string planted = run.runtime() + "/kvirlon";
    ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0);
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    run.start({});
    const std::string said = run.stderrUntil("\n");
    EXPECT_EQ(said, "kvirlon: single-instance check is off: " + planted +
                        " belongs to another user (uid 65534)\n");
    EXPECT_TRUE(std::filesystem::is_empty(planted)) << "nothing is put into that folder";
}

TEST(Program, TheLockAndTheSocketLieInTheRuntimeFolder) {
    TempDir dir;
    ProgramRun run(dir);
    run.start({});
    EXPECT_TRUE(run.waitFor(run.runtime() + "/kvirlon/handoff.sock"));
    EXPECT_TRUE(std::filesystem::exists(run.runtime() + "/kvirlon/instance.lock"));
    struct stat st {};
    ASSERT_EQ(::stat((run.runtime() + "/kvirlon").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// `kvirlon --view` while a window runs hands the request over and ends at
// once; on its own it would stay open with its viewer.
TEST(Program, ASecondViewStartHandsItsRequestOverAndEnds) {
    TempDir dir;
    ProgramRun first(dir);
    first.start({});
    ASSERT_TRUE(first.waitFor(first.runtime() + "/kvirlon/handoff.sock"));
    TempDir other;
    ProgramRun second(other);
    second.shareRuntimeOf(first);
    second.start({"--view", dir.write("a.bin", "abc"), dir.write("b.bin", "abd"), "2"});
    EXPECT_EQ(second.wait(20000), 0) << second.stderrUntil("\n", 100);
    EXPECT_EQ(first.wait(0), -1) << "the first start runs on";
}

namespace {

using kvirlon::test::PrintTo;

struct EndSignalCase {
    const char* name;
    int number;
};

class ProgramEndSignal : public ::testing::TestWithParam<EndSignalCase> {};

}  // namespace

// Ended by a signal, the program closes its window as the close button does:
// what the window held (here the paths from its command line) is in the
// settings files, and it exits normally. The time is printed; the bound only
// catches a program that does not react at all.
TEST_P(ProgramEndSignal, ClosesTheWindowAndSavesItsSettings) {
    TempDir dir;
    ProgramRun run(dir);
    const std::string one = dir.file("one.bin"), two = dir.file("two.bin");
    const std::string report = dir.file("report.txt");
    run.start({one, two, report});
    ASSERT_TRUE(run.waitFor(run.runtime() + "/kvirlon/handoff.sock")) << run.stderrUntil("", 0);
    run.signal(GetParam().number);
    long elapsedMs = 0;
    EXPECT_EQ(run.wait(20000, &elapsedMs), 0) << run.stderrUntil("", 0);
    std::cout << "ended " << elapsedMs << " ms after the signal\n";
    const std::string ini = readFile(dir.file("app/lurven.ini"));
    EXPECT_NE(ini.find("File1=" + one + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("File2=" + two + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("FileRes=" + report + "\r\n"), std::string::npos) << ini;
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramEndSignal,
                         ::testing::Values(EndSignalCase{"Term", SIGTERM},
                                           EndSignalCase{"Hangup", SIGHUP},
                                           EndSignalCase{"Interrupt", SIGINT}),
                         kvirlon::test::RowName());

// A signal while a box of the start is open (here: a list file that is a
// folder) closes the box as cancelled; the window is then closed as by its
// close button, saving the paths of its command line.
TEST(Program, ASignalDuringAStartBoxClosesItAndSaves) {
    TempDir dir;
    ProgramRun run(dir);
    std::filesystem::create_directory(dir.file("app/Files1.ini"));
    const std::string one = dir.file("one.bin"), two = dir.file("two.bin");
    run.start({one, two});
    ASSERT_TRUE(run.waitFor(run.runtime() + "/kvirlon/handoff.sock")) << run.stderrUntil("", 0);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(20000), 0) << run.stderrUntil("", 0);
    const std::string ini = readFile(dir.file("app/lurven.ini"));
    EXPECT_NE(ini.find("File1=" + one + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("File2=" + two + "\r\n"), std::string::npos) << ini;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("app/Files1.ini")));
}

// Files a desktop hands over ("Open with" passes them all) fill the two
// file fields only: the report field keeps its saved path, the start does
// not fail on a third or fourth file (a box names them), and the window
// closes at a signal as usual, saving the two paths.
TEST(Program, MoreThanTwoOpenedFilesFillOnlyTheTwoFileFields) {
    TempDir dir;
    ProgramRun run(dir);
    const std::string one = dir.file("one.bin"), two = dir.file("two.bin");
    const std::string three = dir.file("three.txt"), four = dir.file("four.txt");
    run.start({"--open", one, two, three, four});
    ASSERT_TRUE(run.waitFor(run.runtime() + "/kvirlon/handoff.sock")) << run.stderrUntil("", 0);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(20000), 0) << run.stderrUntil("", 0);
    EXPECT_EQ(run.stderrUntil("", 0).find("extra operand"), std::string::npos);
    const std::string ini = readFile(dir.file("app/lurven.ini"));
    EXPECT_NE(ini.find("File1=" + one + "\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("File2=" + two + "\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find(three), std::string::npos) << ini;
    EXPECT_EQ(ini.find(four), std::string::npos) << ini;
}

// A save that fails at a close a signal started says why on standard error
// (no box waits for a click), the other files are saved all the same, and
// the program ends with status 1.
TEST(Program, AFailedSaveAtASignalCloseSaysWhyAndEndsWithStatus1) {
    TempDir dir;
    ProgramRun run(dir);
    const std::string one = dir.file("one.bin");
    // Room for the empty lists, not for the settings file.
    run.start({one}, ProgramRun::Stdout::Pipe, {}, 8);
    ASSERT_TRUE(run.waitFor(run.runtime() + "/kvirlon/handoff.sock")) << run.stderrUntil("", 0);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(20000), 1) << run.stderrUntil("", 0);
    EXPECT_NE(run.stderrUntil("\n").find("kvirlon: Unable to write to " +
                                         dir.file("app/lurven.ini") + " (файл слишком велик).\n"),
              std::string::npos)
        << run.stderrUntil("", 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("app/lurven.ini")));
    EXPECT_EQ(readFile(dir.file("app/Files1.ini")), "");
    EXPECT_EQ(readFile(dir.file("app/Files2.ini")), "");
}

// From a program folder that others may write in, the settings go to the
// user's folder, and the program says so.
TEST(Program, ASharedProgramFolderKeepsNoSettingsAndSaysWhere) {
    TempDir dir;
    ProgramRun run(dir);
    ::chmod(dir.file("app").c_str(), 01777);
    const std::string one = dir.file("one.bin");
    run.start({one}, ProgramRun::Stdout::Pipe, {"XDG_CONFIG_HOME=" + dir.file("config")});
    ASSERT_TRUE(run.waitFor(run.runtime() + "/kvirlon/handoff.sock")) << run.stderrUntil("", 0);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(20000), 0) << run.stderrUntil("", 0);
    EXPECT_NE(run.stderrUntil("\n").find("kvirlon: В папку программы " + dir.file("app/") +
                                         " могут записывать другие пользователи, поэтому "
                                         "настройки хранятся в папке " +
                                         dir.file("config/kvirlon/") + ".\n"),
              std::string::npos);
    const std::string ini = readFile(dir.file("config/kvirlon/lurven.ini"));
    EXPECT_NE(ini.find("File1=" + one + "\r\n"), std::string::npos) << ini;
    EXPECT_FALSE(std::filesystem::exists(dir.file("app/lurven.ini")));
}

namespace {

using kvirlon::test::PrintTo;

struct PrintFailureCase {
    const char* name;
    const char* option;
    ProgramRun::Stdout out;
    const char* message;
};

class ProgramPrintFailure : public ::testing::TestWithParam<PrintFailureCase> {};

}  // namespace

TEST_P(ProgramPrintFailure, EndsWithStatus2AndSaysWhy) {
    TempDir dir;
    ProgramRun run(dir);
    run.start({GetParam().option}, GetParam().out);
    EXPECT_EQ(run.wait(20000), 2);
    EXPECT_EQ(run.stderrUntil("\n"), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ProgramPrintFailure,
    ::testing::Values(PrintFailureCase{"HelpToAFullDevice", "--help", ProgramRun::Stdout::DevFull,
                                       "kvirlon: write error: No space left on device\n"},
                      PrintFailureCase{"VersionToAFullDevice", "--version",
                                       ProgramRun::Stdout::DevFull,
                                       "kvirlon: write error: No space left on device\n"},
                      PrintFailureCase{"HelpToAClosedOutput", "--help", ProgramRun::Stdout::Closed,
                                       "kvirlon: write error: Bad file descriptor\n"},
                      PrintFailureCase{"VersionToAClosedOutput", "--version",
                                       ProgramRun::Stdout::Closed,
                                       "kvirlon: write error: Bad file descriptor\n"}),
    kvirlon::test::RowName());
