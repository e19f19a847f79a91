// The profile file reader on any file content and any section and key name
// (input: section NUL key NUL content). It never fails; what it gives is
// the default, or a value that stands within one line of the file.

#include <cstdint>
#include <string>

#include "fuzzsupport.h"
#include "profilefile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using kvirlon::fuzz::require;
    kvirlon::fuzz::Input in(data, size);
    const std::string section(in.field()), key(in.field());
    const std::string content(in.rest());
    kvirlon::fuzz::writeScratch(content);

    const std::string fallback = "<no value>\r\n";
    const std::string value =
        kvirlon::ProfileFile(kvirlon::fuzz::scratchFile()).readString(section, key, fallback);
    if (value == fallback) return 0;
    require(value.find_first_of("\r\n") == std::string::npos, "a value with a line end", value);
    // A file with a byte-order mark (UTF-8 or UTF-16) is read as text, not
    // bytes: its values are converted, not byte strings of the file.
    const bool text = kvirlon::fuzz::hasByteOrderMark(content);
    require(text || content.find(value) != std::string::npos, "a value that is not in the file",
            value);
    return 0;
}
