/*
 * Decides where the settings files live. decide accepts the program folder only when it is
 * non-empty, outside a system folder, passes a real write probe and is not shared; otherwise it
 * takes the user's configuration folder and creates it. choose keeps only the folder of that
 * decision. Every folder built here passes through withSlash, so a non-empty result ends in '/'.
 */
#include "settingsfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <utility>

#include "filedescriptor.h"

namespace kvirlon {

namespace {

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string SettingsFolder::choose(const std::string& programFolder, const char* xdgConfigHome,
                                   const char* home) {
    return decide(programFolder, xdgConfigHome, home).folder;
}

SettingsFolder::Choice SettingsFolder::decide(const std::string& programFolder,
                                              const char* xdgConfigHome, const char* home) {
    Choice choice;
    if (!programFolder.empty() && !isSystemFolder(programFolder) && isWritable(programFolder)) {
        if (!isShared(programFolder)) {
            choice.folder = withSlash(programFolder);
            return choice;
        }
        // A shared program folder is only noted; control falls through to the user's folder.
        choice.programFolderShared = true;
    }
    std::string user = userFolder(xdgConfigHome, home);
    if (user.empty()) {
        // Nowhere else to go: better the shared folder (whose links are
        // still never followed) than no settings at all.
        choice.folder = withSlash(programFolder);
        // The flag is cleared because the shared program folder is taken after all.
        choice.programFolderShared = false;
        return choice;
    }
    // Whether creation worked is ignored, so a folder that could not be made is still returned and
    // the first save reports it.
    createPrivate(user);
    choice.folder = std::move(user);
    return choice;
}

bool SettingsFolder::isShared(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return true;
    // An owner other than this user or root counts as shared even without write bits.
    return st.st_uid != ::geteuid() && st.st_uid != 0;
}

bool SettingsFolder::isWritable(const std::string& folder) {
    // O_TMPFILE makes an unnamed file that disappears when probe is closed, leaving nothing
    // behind.
    FileDescriptor probe = FileDescriptor::open(folder, O_TMPFILE | O_WRONLY, 0600);
    if (probe.valid()) return true;
    // These errors mean unnamed files are not supported here; any other error, such as EACCES or
    // EROFS, means the folder is not writable.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    // No unnamed files here: a named one, removed at once.
    static std::atomic<unsigned> counter{0};
    // The pid and counter keep names apart across processes and calls, so O_EXCL fails only on a
    // real write problem.
    const std::string name = withSlash(folder) + ".kvirlon-probe-" + std::to_string(::getpid()) +
                             "-" + std::to_string(counter++);
    probe = FileDescriptor::open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!probe.valid()) return false;
    ::unlink(name.c_str());
    return true;
}

bool SettingsFolder::isSystemFolder(const std::string& folder) {
    if (folder.size() < 2 || folder[0] != '/') return false;
    // For "/usr/bin", find gives 4, so the substring is "usr"; for "/opt", find gives npos and
    // substr takes the rest, "opt".
    const std::string_view top =
        std::string_view(folder).substr(1, folder.find('/', 1) - 1);  // its first component
    for (const char* system : {"usr", "bin", "sbin", "opt", "lib", "lib32", "lib64", "libx32"})
        if (top == system) return true;
    return false;
}

std::string SettingsFolder::userFolder(const char* xdgConfigHome, const char* home) {
    std::string base;
    // A relative or empty XDG_CONFIG_HOME is ignored, as the header requires.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        base = xdgConfigHome;
    else if (home != nullptr && home[0] != '\0')
        base = withSlash(home) + ".config";
    else
        return {};
    // With home "/home/a" the result is "/home/a/.config/kvirlon/".
    return withSlash(base) + "kvirlon/";
}

bool SettingsFolder::createPrivate(const std::string& folder) {
    // The search starts at 1 to skip the root; mkdir errors are ignored, since folders already
    // there simply fail with EEXIST.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    // Success is judged by what exists afterwards, not by the mkdir results.
    return isFolder(folder);
}

}  // namespace kvirlon
