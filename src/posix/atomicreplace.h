#pragma once
// Replaces the content of a file in one step, so that a crash, a kill or a
// full disk at any moment leaves either the old content or the new one,
// never a mixture or less:
//   1. the file to change is the path itself or, for a symbolic link, the
//      end of its chain of links (the link stays a link); a link that
//      another user owns is not followed (OwnLinks) and fails the replace;
//   2. an existing file that this process may not open for writing is
//      refused (rename would replace a write-protected file);
//   3. the new content goes to a temporary file in the same folder,
//      ".<name>.<pid>-<n>.tmp", given the old file's mode (and owner, where
//      the process may), written in full and fsync'ed;
//   4. it is renamed over the old file, and the folder is fsync'ed so that
//      the rename itself is on the disk.
// A failure before the rename removes the temporary file and leaves the old
// file as it was; a failure of the folder's fsync comes after the rename
// (the file then holds the new content). A file with several hard links is
// detached from the others: only the path given sees the new content.
//
// removeStale() clears temporaries of this pattern that a crashed process
// left behind. Not safe for two processes replacing the same file at once
// (the later rename wins, whole). Paths are native bytes.

#include <functional>
#include <string>
#include <string_view>

namespace kvirlon {

class AtomicReplace {
public:
    // The steps at which a replace can fail, in their order.
    enum class Step {
        Resolve,          // following the symbolic links
        Open,             // the existing file, for the write-protection check
        CreateTemporary,  // the temporary file, its mode and owner
        Write,            // the content into the temporary file
        Sync,             // fsync of the temporary file
        Rename,           // the temporary file renamed over the file
        SyncFolder,       // fsync of the folder after the rename
    };

    struct Result {
        bool ok = true;
        Step step = Step::Resolve;  // where it failed, when !ok
        int error = 0;              // errno of the failure, or OwnLinks::kForeignLink, when !ok
        explicit operator bool() const noexcept { return ok; }
    };

    // Replaces the content of `path` (created, mode 0666 less the umask,
    // when it does not exist) by `content`. Never throws apart from
    // std::bad_alloc; the result tells the step and errno of a failure.
    static Result replace(const std::string& path, std::string_view content);

    // Removes from the folder of `path` the temporaries of `path` that a
    // process no longer running left ("." name "." pid "-" counter ".tmp",
    // digits only). Returns how many were removed; never throws apart from
    // std::bad_alloc.
    static int removeStale(const std::string& path);

    // The seam for fault-injection tests: when set, the hook is called
    // before each step with that step and the file being replaced; a
    // non-zero return fails the step with that errno (nothing of the step
    // is done). A hook may also end the process, as a crash would. Not for
    // use outside tests; not thread-safe.
    using FaultHook = std::function<int(Step step, const std::string& target)>;
    static void setFaultHook(FaultHook hook);
};

}  // namespace kvirlon
