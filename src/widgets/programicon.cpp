/*
 * Turns the apples XPM into a pixmap and an icon.
 */
#include "programicon.h"

#include "pixelart.h"

QPixmap programIconPixmap() {
    return QPixmap(pixelart::applesXpm);
}

QIcon programIcon() {
    return QIcon(programIconPixmap());
}
