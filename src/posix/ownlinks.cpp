/*
 * Walks a chain of symbolic links one hop at a time with lstat(2) and readlink(2). Each link's
 * owner is checked against the effective user before the link is followed. open() then opens only
 * the end of the walk, adding O_NOFOLLOW.
 */
#include "ownlinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

namespace kvirlon {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

int OwnLinks::resolve(const std::string& path, std::string& target) {
    target = path;
    const uid_t me = ::geteuid();
    // The walk follows at most 40 links; a longer chain falls out of the loop with ELOOP.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) {
            // A missing file may be created; a missing link target may not.
            if (errno == ENOENT && hops == 0) return 0;
            return errno;
        }
        if (!S_ISLNK(st.st_mode)) return 0;
        if (st.st_uid != me) return kForeignLink;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) return errno;
        link.resize(static_cast<std::size_t>(n));
        // A relative link is resolved against the folder that holds it: /a/b pointing to c becomes
        // /a/c, and a bare name b pointing to c becomes ./c.
        target = link.starts_with('/') ? link : folderOf(target).append("/").append(link);
    }
    return ELOOP;
}

OwnLinks::Opened OwnLinks::open(const std::string& path, int flags) {
    Opened result;
    std::string target;
    result.error = resolve(path, target);
    if (result.error != 0) return result;
    result.fd = FileDescriptor::open(target, flags | O_NOFOLLOW);
    if (!result.fd.valid()) result.error = errno;
    return result;
}

}  // namespace kvirlon
