/*
 * Takes the per-user instance lock. tryAcquire first makes sure the lock folder exists and is
 * private, then opens the lock file without following links. It checks that the file is a regular
 * file of ours and takes a non-blocking exclusive flock on it. The held descriptor is the lock,
 * and release closes it. Failures other than contention are recorded in problem_.
 */
#include "instancelock.h"

#include "filedescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvirlon {

namespace {

std::string octal(mode_t mode) {
    char text[8];
    // Only permission bits are shown: for example, mode 040755 prints as "0755".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string withReason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Empty when the folder exists (or has just been made), is a real folder,
// belongs to us and lets nobody else in; otherwise why not.
std::string privateFolderProblem(const std::string& folder) {
    // EEXIST is fine here: the checks below then decide whether the existing entry may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return withReason("cannot create " + folder, errno);
    struct stat st {};
    // lstat rather than stat, so a symbolic link at the path is reported instead of followed.
    if (::lstat(folder.c_str(), &st) != 0) return withReason("cannot look at " + folder, errno);
    if (S_ISLNK(st.st_mode)) return folder + " is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    // Any group or other bit makes the folder unusable: 0750 fails, 0700 passes.
    if ((st.st_mode & 077) != 0)
        return folder + " is open to other users (mode " + octal(st.st_mode) + ")";
    return {};
}

void writePid(FileDescriptor& fd) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The id is for people only; a failed write leaves the lock as good.
    if (::ftruncate(fd.get(), 0) == 0) fd.pwriteAll(pid.data(), pid.size(), 0);
}

}  // namespace

InstanceLock::InstanceLock(std::string folder) : folder_(std::move(folder)) {}

InstanceLock::~InstanceLock() {
    release();
}

std::string InstanceLock::defaultFolder() {
    return folderFor(std::getenv("XDG_RUNTIME_DIR"));
}

std::string InstanceLock::folderFor(const char* runtimeDir) {
    if (runtimeDir != nullptr && runtimeDir[0] == '/') {
        struct stat st {};
        // Only group and other write bits are refused here, so a 0755 runtime folder is accepted;
        // the private subfolder itself is checked by tryAcquire.
        if (::stat(runtimeDir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 022) == 0)
            return std::string(runtimeDir) + "/kvirlon";
    }
    return "/tmp/kvirlon-" + std::to_string(::geteuid());
}

InstanceLock::Result InstanceLock::unavailable(std::string why) {
    problem_ = std::move(why);
    return Result::Unavailable;
}

InstanceLock::Result InstanceLock::tryAcquire() {
    if (fd_ >= 0) return Result::Acquired;
    problem_.clear();
    if (std::string why = privateFolderProblem(folder_); !why.empty())
        return unavailable(std::move(why));
    const std::string path = folder_ + "/instance.lock";
    // O_NOFOLLOW makes the open fail when a symbolic link sits at the file's path.
    FileDescriptor fd = FileDescriptor::open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!fd.valid()) return unavailable(withReason("cannot open " + path, errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return unavailable(path + " is not a plain file of this user");
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another holder, not a problem, so problem_ stays empty.
        if (errno == EWOULDBLOCK) return Result::HeldElsewhere;
        return unavailable(withReason("cannot lock " + path, errno));
    }
    writePid(fd);
    fd_ = fd.release();
    return Result::Acquired;
}

void InstanceLock::release() {
    if (fd_ < 0) return;
    // Closing the only descriptor drops the flock.
    FileDescriptor::closeFd(fd_);
    fd_ = -1;
}

}  // namespace kvirlon
