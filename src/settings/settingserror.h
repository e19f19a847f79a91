#pragma once
// The one error type of the settings library. Its what() is the text shown
// to the user in the error report, without a final full stop:
//   "Unable to write to <path>"   a settings key could not be written
//   "Cannot open file <path>"     a history file exists but cannot be read
//   "Cannot create file <path>"   a history file cannot be created
//   "Stream write error"          a history file could not be written in full
//   "Stream read error"           a history file failed while being read
// Paths are the full paths as given (UTF-8, native bytes).

#include <stdexcept>
#include <string>

namespace kvirlon {

class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kvirlon
