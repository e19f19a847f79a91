#pragma once
// The one error type of the settings library. It carries the facts: what
// failed, the file's full path as given (UTF-8, native bytes) and errno
// (kNotRegularFile when the path names something other than a regular
// file, kForeignLink for a symbolic link that another user owns, which is
// never followed, kNotText for a list file that cannot be read faithfully). Front ends word it (the
// window in SettingsMessage); what() is only a developer's summary of the facts:
//   CannotOpen     a file exists but cannot be opened
//   ReadError      a file failed while being read
//   CannotCreate   a list file cannot be created
//   WriteError     a list file could not be written in full
//   UnableToWrite  the settings file could not be written

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvirlon {

class SettingsError : public std::runtime_error {
public:
    enum class Failure { CannotOpen, ReadError, CannotCreate, WriteError, UnableToWrite };
    static constexpr int kNotRegularFile = -1;
    static constexpr int kForeignLink = -2;
    static constexpr int kNotText = -3;

    SettingsError(Failure failure, std::string path, int error)
        : std::runtime_error(summary(failure, path, error)),
          failure_(failure),
          path_(std::move(path)),
          error_(error) {}

    Failure failure() const noexcept { return failure_; }
    const std::string& path() const noexcept { return path_; }
    int error() const noexcept { return error_; }

    // The failures of the same save after this one (a save tries every
    // file), in their order; empty for one failure alone.
    const std::vector<SettingsError>& alsoFailed() const {
        static const std::vector<SettingsError> kNone;
        return alsoFailed_ ? *alsoFailed_ : kNone;
    }
    void addAlsoFailed(const SettingsError& later) {
        if (!alsoFailed_) alsoFailed_ = std::make_shared<std::vector<SettingsError>>();
        alsoFailed_->push_back(later);
    }

private:
    static std::string summary(Failure failure, const std::string& path, int error) {
        const char* what = "unable to write";
        switch (failure) {
            case Failure::CannotOpen:
                what = "cannot open";
                break;
            case Failure::ReadError:
                what = "read error";
                break;
            case Failure::CannotCreate:
                what = "cannot create";
                break;
            case Failure::WriteError:
                what = "write error";
                break;
            case Failure::UnableToWrite:
                break;
        }
        return std::string("settings: ") + what + ": " + path + " (errno " + std::to_string(error) +
               ")";
    }

    Failure failure_;
    std::string path_;
    int error_;
    std::shared_ptr<std::vector<SettingsError>> alsoFailed_;
};

}  // namespace kvirlon
