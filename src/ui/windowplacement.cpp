/*
 * Gives a window the button colour as its background and centres a window on the available area of
 * its screen, falling back to the primary screen.
 */
#include "windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

void useButtonFaceColour(QWidget& window) {
    QPalette pal = window.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, pal.color(group, QPalette::Button));
    window.setPalette(pal);
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    // With no screen at all there is nothing to centre on, so the geometry is left as it is.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                           screen->availableGeometry()));
}
