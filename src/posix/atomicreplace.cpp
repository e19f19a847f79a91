/*
 * Writes a file's new content by creating a hidden temporary beside the resolved target, writing
 * and syncing it, renaming it over the target and syncing the folder. Each failure returns the
 * step and errno in a Result, and removes the temporary if it still exists under its own name.
 * removeStale() deletes temporaries with the same naming pattern whose process no longer runs. A
 * process-wide fault hook lets tests fail any step with a chosen errno.
 */
#include "atomicreplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "filedescriptor.h"
#include "ownlinks.h"

namespace kvirlon {

namespace {

// One hook for the whole process, created on first use.
AtomicReplace::FaultHook& faultHook() {
    static AtomicReplace::FaultHook hook;
    return hook;
}

// Fails `step` when the test seam says so: errno set, true returned.
bool injected(AtomicReplace::Step step, const std::string& target) {
    if (!faultHook()) return false;
    const int error = faultHook()(step, target);
    if (error == 0) return false;
    errno = error;
    return true;
}

// "a/b" gives "a", "/x" gives "/", and a bare "x" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Reads errno at the time of the call, so it must come right after the failing step.
AtomicReplace::Result failed(AtomicReplace::Step step) {
    return {false, step, errno};
}

}  // namespace

void AtomicReplace::setFaultHook(FaultHook hook) {
    faultHook() = std::move(hook);
}

AtomicReplace::Result AtomicReplace::replace(const std::string& path, std::string_view content) {
    std::string target;
    if (injected(Step::Resolve, path)) return failed(Step::Resolve);
    if (const int error = OwnLinks::resolve(path, target); error != 0)
        return {false, Step::Resolve, error};

    struct stat old {};
    // Any stat failure is treated as a missing target, and the new file is then created with
    // default permissions.
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (injected(Step::Open, target)) return failed(Step::Open);
        if (!S_ISREG(old.st_mode)) {
            errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            return failed(Step::Open);
        }
        // Opening for writing checks access to the existing target before any temporary is made.
        if (!FileDescriptor::open(target, O_WRONLY | O_NONBLOCK).valid()) return failed(Step::Open);
    }

    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(target);
    const std::string prefix =
        folder + "/." + nameOf(target) + "." + std::to_string(::getpid()) + "-";
    std::string temp;
    FileDescriptor fd;
    if (injected(Step::CreateTemporary, target)) return failed(Step::CreateTemporary);
    // Only a name clash (EEXIST) moves on to the next counter value; any other error stops at
    // once, and there are at most 100 tries.
    for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
        temp = prefix + std::to_string(counter++) + ".tmp";
        // Mode 0600 for a replacement, because fchmod copies the old mode below; a new file gets
        // 0666, narrowed by the umask.
        fd = FileDescriptor::open(temp, O_WRONLY | O_CREAT | O_EXCL, exists ? 0600 : 0666);
        if (!fd.valid() && errno != EEXIST) return failed(Step::CreateTemporary);
    }
    if (!fd.valid()) return failed(Step::CreateTemporary);

    const auto fail = [&](Step step) {
        // Saved first, because close and unlink may overwrite errno.
        const int error = errno;
        fd.close();
        ::unlink(temp.c_str());
        return Result{false, step, error};
    };
    if (exists) {
        // Best effort for the owner (only root may change it); the mode must carry over.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) { /* keep our own owner */
        }
        // The mask keeps the permission bits together with the setuid, setgid and sticky bits.
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(Step::CreateTemporary);
    }
    if (injected(Step::Write, target) || !fd.writeAll(content)) return fail(Step::Write);
    if (injected(Step::Sync, target) || ::fsync(fd.get()) != 0) return fail(Step::Sync);
    if (!fd.close()) return fail(Step::Sync);
    // rename() replaces the target in one step within the same folder.
    if (injected(Step::Rename, target) || ::rename(temp.c_str(), target.c_str()) != 0)
        return fail(Step::Rename);

    // From here on the temporary has been renamed away, so failures report without unlinking
    // anything.
    if (injected(Step::SyncFolder, target)) return failed(Step::SyncFolder);
    FileDescriptor dir = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY);
    if (!dir.valid() || ::fsync(dir.get()) != 0) return failed(Step::SyncFolder);
    return {};
}

int AtomicReplace::removeStale(const std::string& path) {
    std::string target;
    // An unresolvable path is searched as given.
    if (OwnLinks::resolve(path, target) != 0) target = path;
    const std::string folder = folderOf(target);
    const std::string start = "." + nameOf(target) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(start) || !name.ends_with(".tmp")) continue;
        // Strips the prefix and ".tmp": ".f.txt.42-7.tmp" leaves "42-7".
        const std::string_view middle = name.substr(start.size(), name.size() - start.size() - 4);
        const std::size_t dash = middle.find('-');
        // More than nine pid digits is skipped, which keeps the value within what strtol returns.
        if (dash == std::string_view::npos || !isDigits(middle.substr(0, dash)) ||
            !isDigits(middle.substr(dash + 1)) || dash > 9)
            continue;
        const long pid = std::strtol(std::string(middle.substr(0, dash)).c_str(), nullptr, 10);
        // A process still running may be writing it right now.
        const bool gone = pid == ::getpid() || pid <= 0 ||
                          (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        if (gone && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace kvirlon
