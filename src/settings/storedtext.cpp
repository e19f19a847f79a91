/*
 * Converts texts between the program's UTF-8 and their stored form: toStored picks plain 1251
 * bytes or the marked form, and fromStored reverses it.
 */
#include "storedtext.h"

#include "cp1251.h"
#include "firstline.h"
#include "pathtext.h"

namespace kvirlon {

std::string StoredText::toStored(std::string_view utf8) {
    // Cut first, so that the form is chosen for what is really stored.
    utf8 = firstLine(utf8);
    std::string bytes1251;
    // Invalid bytes are escaped, so that fromEscapedUtf8 restores them exactly.
    if (!Cp1251::isValidUtf8(utf8)) return std::string(kUtf8Mark) + PathText::toEscapedUtf8(utf8);
    if (!utf8.starts_with(kUtf8Mark) && Cp1251::fromUtf8(utf8, bytes1251)) return bytes1251;
    return std::string(kUtf8Mark) + std::string(utf8);
}

std::string StoredText::fromStored(std::string_view stored) {
    if (stored.starts_with(kUtf8Mark)) {
        if (std::optional<std::string> bytes =
                PathText::fromEscapedUtf8(stored.substr(kUtf8Mark.size())))
            return *bytes;
    }
    // A marked value whose rest does not decode is read, mark included, as 1251.
    return Cp1251::toUtf8(stored);
}

}  // namespace kvirlon
