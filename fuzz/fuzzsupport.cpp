/*
 * Shared helpers for the fuzz targets: require aborts with a message on a failed check, and the
 * scratch-file functions all use one path inside a private folder. That folder is made on first
 * use by mkdtemp, under /dev/shm when it is a directory and /tmp otherwise, and an exit handler
 * removes it. writeScratch and readScratch go through FileDescriptor and abort on any failure.
 * Input hands the fuzz input out from the front in NUL-ended fields, single bytes or 8-byte
 * numbers.
 */
#include "fuzzsupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "filedescriptor.h"

namespace kvirlon::fuzz {

void require(bool ok, std::string_view what) {
    require(ok, what, {});
}

void require(bool ok, std::string_view what, std::string_view detail) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    if (!detail.empty())
        std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
    // Aborting, not returning, ends the run at the first failed check.
    std::abort();
}

namespace {

std::string makeFolder() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/kvirlon-fuzz-XXXXXX";
    // mkdtemp writes the made name over the XXXXXX in pattern, so pattern is returned as the
    // folder's path.
    require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    return pattern;
}

// Never freed: the exit handler that removes the folder may run after the
// static objects are gone.
const std::string& folder() {
    static const std::string* const path = [] {
        const auto* made = new std::string(makeFolder());
        std::atexit([] {
            std::error_code ec;
            // Calling folder() here returns the pointer already set, since the handler runs only
            // after the initialization finished.
            std::filesystem::remove_all(folder(), ec);
        });
        return made;
    }();
    return *path;
}

}  // namespace

const std::string& scratchFile() {
    static const std::string path = folder() + "/scratch.ini";
    return path;
}

void writeScratch(std::string_view bytes) {
    FileDescriptor fd = FileDescriptor::open(scratchFile(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    require(fd.valid() && fd.writeAll(bytes) && fd.close(), "writing the scratch file");
}

std::string readScratch() {
    FileDescriptor fd = FileDescriptor::open(scratchFile(), O_RDONLY);
    std::string bytes;
    require(fd.valid() && fd.readAll(bytes), "reading the scratch file");
    return bytes;
}

std::string_view Input::field() {
    const std::size_t end = rest_.find('\0');
    const std::string_view taken = rest_.substr(0, end);
    // For "ab\0cd" the field is "ab" and "cd" remains; with no NUL everything is taken.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return taken;
}

std::uint8_t Input::byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
}

std::uint64_t Input::number() {
    std::uint64_t value = 0;
    // Bytes 01 02 with nothing after give 0x0201.
    for (int k = 0; k < 8; ++k) value |= static_cast<std::uint64_t>(byte()) << (8 * k);
    return value;
}

}  // namespace kvirlon::fuzz
