#pragma once
// The window's words for the failures of its settings files (SettingsError
// carries the facts: what failed, which file, errno): the one place where
// they are worded. The texts the Windows program showed stay as they were
// and are followed by what the user needs to know:
//   - a file that could not be read at start: the designed text with the
//     file's path, the cause in brackets, and that the file will be kept
//     unchanged, e.g.
//       "Cannot open file /home/u/.config/kvirlon/Files1.ini (нет доступа).
//        Файл останется без изменений."
//     (one paragraph a file, joined by line feeds, when several failed);
//   - a failed save: "Unable to write to <path>" for the settings file as
//     designed; for a list file the designed text with the path (where the
//     text lacks it) and the cause:
//       "Cannot create file <path> (нет места на диске)",
//       "Stream write error: <path> (ошибка ввода-вывода)".
// The texts are UTF-8; the error report adds the final full stop where one
// is missing. Plain C++.

#include <string>
#include <vector>

#include "settingserror.h"

namespace kvirlon {

class SettingsMessage {
public:
    // The text for the failures of the start, in their order; empty when
    // there were none.
    static std::string ofLoad(const std::vector<SettingsError>& failures);
    // The text for a failed save.
    static std::string ofSave(const SettingsError& failure);
    // The text the Windows program showed for the failure, without a final
    // full stop: "Cannot open file <path>", "Stream read error", "Cannot
    // create file <path>", "Stream write error", "Unable to write to <path>".
    static std::string designedText(const SettingsError& failure);
    // The cause of errno `error` (or SettingsError::kNotRegularFile) in a
    // few Russian words, lower case.
    static std::string cause(int error);
};

}  // namespace kvirlon
