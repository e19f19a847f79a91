#pragma once
// Recognises a running instance of the program for one user.
//
// The lock is an flock() on a file in a private folder of the user:
// $XDG_RUNTIME_DIR/kvirlon/instance.lock, which no other user can reach, or
// /tmp/kvirlon-<uid>/instance.lock when that variable is unset or names no
// usable folder. The kernel drops the lock when its holder ends in any way,
// so a crashed instance never blocks the next start. The folder is created
// with mode 0700; a folder that is not ours (owner, mode, or a symbolic
// link planted in its place) is never used, and problem() says why. The
// lock file holds the process id of the current holder, for people looking
// at it; nothing reads it.

#include <string>

namespace kvirlon {

class InstanceLock {
public:
    // The lock file "instance.lock" in folder, which is created (0700) if
    // missing. Nothing is touched before tryAcquire().
    explicit InstanceLock(std::string folder = defaultFolder());
    ~InstanceLock();  // releases the lock if held
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // folderFor($XDG_RUNTIME_DIR).
    static std::string defaultFolder();
    // "<runtimeDir>/kvirlon" when runtimeDir is an absolute path of a folder
    // that belongs to the effective user of this process and that no one
    // else may write to; otherwise (null, empty or any other case)
    // "/tmp/kvirlon-<uid>" for that user.
    static std::string folderFor(const char* runtimeDir);

    enum class Result {
        Acquired,       // we are the only instance; held until release() or the end
        HeldElsewhere,  // another process (or another InstanceLock) holds it
        Unavailable     // the folder or file cannot be used safely; no lock taken
    };

    // Takes the lock without waiting. Calling it again while held returns Acquired.
    Result tryAcquire();
    // After Unavailable: why, in one line naming the folder or file (for
    // instance "/tmp/kvirlon-1000 belongs to another user (uid 1001)").
    const std::string& problem() const { return problem_; }
    void release();
    bool held() const { return fd_ >= 0; }
    // The lock's folder, where the holder also keeps its handoff socket.
    const std::string& folder() const { return folder_; }

private:
    Result unavailable(std::string why);

    std::string folder_;
    std::string problem_;
    int fd_ = -1;
};

}  // namespace kvirlon
