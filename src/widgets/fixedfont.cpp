/*
 * Builds the byte views' fixed-pitch 9 pt font.
 */
#include "fixedfont.h"

#include <QFontDatabase>
#include <QStringList>

QFont FixedFont::font() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Families are tried in order, with the system's fixed family as the fallback.
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), f.family()});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSize(9);
    return f;
}
