#pragma once
// Qt's own texts in Russian: the buttons, labels and questions of the
// standard dialogs and message boxes ("Отмена", "Открыть", "Папка:" …).

#include <QTranslator>

#include <memory>

// Qt's Russian catalogue "qtbase_ru" from Qt's translations folder
// (QLibraryInfo::TranslationsPath; Debian: qt6-translations-l10n), loaded
// and ready to install; nothing when it is not there. The caller installs it
// and keeps it alive for as long as it is installed.
std::unique_ptr<QTranslator> loadQtRussian();
