/*
 * Words the failures of the settings files. designedText() gives the fixed English text, cause()
 * gives a Russian phrase for an errno, and withPath() appends the path when the designed text does
 * not name it. ofLoad() joins one paragraph per failed file. ofSave() uses the designed text alone
 * for UnableToWrite and otherwise adds the path and the cause.
 */
#include "settingsmessage.h"

#include <cerrno>

namespace kvirlon {

namespace {

// The designed text, with the path after it where the text does not name it.
std::string withPath(const SettingsError& failure) {
    using F = SettingsError::Failure;
    // These three failures already put the path into the designed text. The two stream errors do
    // not, so they get ": <path>" appended.
    const bool named = failure.failure() == F::CannotOpen || failure.failure() == F::CannotCreate ||
                       failure.failure() == F::UnableToWrite;
    const std::string text = SettingsMessage::designedText(failure);
    return named ? text : text + ": " + failure.path();
}

}  // namespace

std::string SettingsMessage::designedText(const SettingsError& failure) {
    using F = SettingsError::Failure;
    switch (failure.failure()) {
        case F::CannotOpen:
            return "Cannot open file " + failure.path();
        case F::ReadError:
            return "Stream read error";
        case F::CannotCreate:
            return "Cannot create file " + failure.path();
        case F::WriteError:
            return "Stream write error";
        case F::UnableToWrite:
            // UnableToWrite breaks out to the return after the switch, which also covers any value
            // the switch does not list.
            break;
    }
    return "Unable to write to " + failure.path();
}

std::string SettingsMessage::cause(int error) {
    switch (error) {
        // kNotRegularFile is a SettingsError value rather than an errno, and it must differ from
        // every errno case here, or the switch will not compile.
        case SettingsError::kNotRegularFile:
            return "это не обычный файл";
        case EISDIR:
            return "это папка";
        case EACCES:
        case EPERM:
            return "нет доступа";
        case EIO:
            return "ошибка ввода-вывода";
        case ENOSPC:
            return "нет места на диске";
        case EDQUOT:
            return "превышена дисковая квота";
        case EROFS:
            return "диск только для чтения";
        case EFBIG:
            return "файл слишком велик";
        case ENOENT:
            return "нет такого файла или папки";
        case ENOTDIR:
            return "часть пути не папка";
        case ELOOP:
            return "слишком много символических ссылок";
        case ENAMETOOLONG:
            return "слишком длинное имя";
        case EMFILE:
        case ENFILE:
            return "открыто слишком много файлов";
        case ENOMEM:
            return "не хватает памяти";
        default:
            // Unlisted values show their number, e.g. "системная ошибка 5" for error 5.
            return "системная ошибка " + std::to_string(error);
    }
}

std::string SettingsMessage::ofLoad(const std::vector<SettingsError>& failures) {
    std::string text;
    for (const SettingsError& failure : failures) {
        // A line feed goes only between paragraphs, so the text has no leading or trailing break,
        // and an empty list gives an empty string.
        if (!text.empty()) text += '\n';
        text +=
            withPath(failure) + " (" + cause(failure.error()) + ").\nФайл останется без изменений.";
    }
    return text;
}

std::string SettingsMessage::ofSave(const SettingsError& failure) {
    // A settings-file failure shows its designed text without a cause, so its errno is not used.
    if (failure.failure() == SettingsError::Failure::UnableToWrite) return designedText(failure);
    return withPath(failure) + " (" + cause(failure.error()) + ")";
}

}  // namespace kvirlon
