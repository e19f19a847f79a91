#pragma once
// The one error type of the settings library. It carries the facts: what
// failed, the file's full path as given (UTF-8, native bytes) and errno
// (kNotRegularFile when the path names something other than a regular
// file). Front ends word it; its what() is the text the Windows program
// showed for the failure, without a final full stop:
//   CannotOpen     "Cannot open file <path>"   a file exists but cannot be opened
//   ReadError      "Stream read error"         a file failed while being read
//   CannotCreate   "Cannot create file <path>" a list file cannot be created
//   WriteError     "Stream write error"        a list file could not be written in full
//   UnableToWrite  "Unable to write to <path>" the settings file could not be written

#include <stdexcept>
#include <string>

namespace kvirlon {

class SettingsError : public std::runtime_error {
public:
    enum class Failure { CannotOpen, ReadError, CannotCreate, WriteError, UnableToWrite };
    static constexpr int kNotRegularFile = -1;

    SettingsError(Failure failure, std::string path, int error)
        : std::runtime_error(textOf(failure, path)),
          failure_(failure),
          path_(std::move(path)),
          error_(error) {}

    Failure failure() const noexcept { return failure_; }
    const std::string& path() const noexcept { return path_; }
    int error() const noexcept { return error_; }

private:
    static std::string textOf(Failure failure, const std::string& path) {
        switch (failure) {
            case Failure::CannotOpen:
                return "Cannot open file " + path;
            case Failure::ReadError:
                return "Stream read error";
            case Failure::CannotCreate:
                return "Cannot create file " + path;
            case Failure::WriteError:
                return "Stream write error";
            case Failure::UnableToWrite:
                break;
        }
        return "Unable to write to " + path;
    }

    Failure failure_;
    std::string path_;
    int error_;
};

}  // namespace kvirlon
