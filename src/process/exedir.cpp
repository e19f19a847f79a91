/*
 * Cuts paths after their last '/', and applies that to the /proc/self/exe link target to find the
 * program's folder.
 */
#include "exedir.h"

#include <filesystem>
#include <system_error>

namespace kvirlon {

std::string FolderPart(const std::string& path) {
    const auto slash = path.rfind('/');
    // A path without any '/' gives the empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : FolderPart(exe.string());
}

}  // namespace kvirlon
