#pragma once
// What a path given as the report names now, as far as replacing it goes:
// nothing, a report of this program (its first line is one of the headers
// the program writes), or something else that a run would destroy.
//
// A report of this program starts with the header of the default or the
// shift-aware layout, for any set of representations, as written: in code
// page 1251, converted to code page 866, or converted to UTF-8; the line
// ends with CR LF (or LF, or the end of the file). Looking never blocks and
// never writes: only a regular file's first bytes are read.

#include <string>
#include <string_view>
#include <vector>

namespace kvirlon {

class ExistingReport {
public:
    enum class Kind {
        Absent,   // no file of that name: a run creates it
        Report,   // a report of this program: a run replaces it
        Foreign,  // a regular file (or block device) that is not such a report,
                  // an empty or unreadable file included
        Other,    // anything else (a folder, a character device, a pipe, one of
                  // the inputs, a path that cannot be looked at): the run's own
                  // checks tell
    };

    // inputs: the paths of the files to compare; a report path that leads to
    // one of them (same name, link) is Other, since a run refuses it.
    static Kind examine(const std::string& path, const std::vector<std::string>& inputs = {});

    // Whether line (without its line end) is a header this program writes.
    static bool isHeader(std::string_view line);
};

}  // namespace kvirlon
