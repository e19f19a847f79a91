#pragma once
// A SettingsError's failure and file in one line, to compare with what a
// test expects: "<Failure> <path>", e.g. "CannotOpen /tmp/x/Files1.ini".

#include <string>

#include "settingserror.h"

namespace kvirlon::test {

inline std::string factsOf(const SettingsError& e) {
    const char* kind = "UnableToWrite";
    switch (e.failure()) {
        case SettingsError::Failure::CannotOpen:
            kind = "CannotOpen";
            break;
        case SettingsError::Failure::ReadError:
            kind = "ReadError";
            break;
        case SettingsError::Failure::CannotCreate:
            kind = "CannotCreate";
            break;
        case SettingsError::Failure::WriteError:
            kind = "WriteError";
            break;
        case SettingsError::Failure::UnableToWrite:
            break;
    }
    return std::string(kind) + " " + e.path();
}

}  // namespace kvirlon::test
