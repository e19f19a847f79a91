#include "storedtext.h"

#include "cp1251.h"
#include "firstline.h"

namespace kvirlon {

std::string StoredText::toStored(std::string_view utf8) {
    // Cut first, so that the code page is chosen for what is really stored.
    utf8 = firstLine(utf8);
    std::string bytes1251;
    if (Cp1251::fromUtf8(utf8, bytes1251)) return bytes1251;
    return std::string(utf8);
}

std::string StoredText::fromStored(std::string_view stored) {
    std::string bytes1251;
    // Valid UTF-8 that 1251 cannot hold can only have been stored as UTF-8.
    if (Cp1251::isValidUtf8(stored) && !Cp1251::fromUtf8(stored, bytes1251))
        return std::string(stored);
    return Cp1251::toUtf8(stored);
}

}  // namespace kvirlon
