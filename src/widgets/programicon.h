#pragma once
// The program's icon (pixelart::applesXpm): 32 x 32, transparent around the
// two apples. Both need a QGuiApplication.

#include <QIcon>
#include <QPixmap>

QPixmap programIconPixmap();
QIcon programIcon();
