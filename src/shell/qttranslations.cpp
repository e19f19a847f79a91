/*
 * Loads Qt's own Russian catalogue into a QTranslator, returning null when the load fails.
 */
#include "qttranslations.h"

#include <QLibraryInfo>
#include <QLocale>

std::unique_ptr<QTranslator> loadQtRussian() {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}
