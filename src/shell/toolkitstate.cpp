#include "toolkitstate.h"

#include <QSettings>

void keepToolkitStateOutOfUserFolders() {
    // On this platform both formats are the same text format; set both. A
    // settings object then finds its file unreadable and unwritable and
    // stays empty, silently.
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
