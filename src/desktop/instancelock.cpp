#include "instancelock.h"

#include "filedescriptor.h"

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvirlon {

namespace {

// The folder exists (or has just been made), is a real folder, belongs to
// us and lets nobody else in.
bool privateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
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
    return "/tmp/kvirlon-" + std::to_string(::geteuid());
}

InstanceLock::Result InstanceLock::tryAcquire() {
    if (fd_ >= 0) return Result::Acquired;
    if (!privateFolder(folder_)) return Result::Unavailable;
    const std::string path = folder_ + "/instance.lock";
    FileDescriptor fd = FileDescriptor::open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (!fd.valid()) return Result::Unavailable;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return Result::Unavailable;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Result::HeldElsewhere : Result::Unavailable;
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
