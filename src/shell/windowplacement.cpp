/*
 * Centres a window's client area on its screen's available geometry, counting the window manager's
 * frame. The frame is read from the window itself or, failing that, borrowed from another visible
 * top-level window.
 */
#include "windowplacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

void useButtonFaceColour(QWidget& window) {
    QPalette pal = window.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, pal.color(group, QPalette::Button));
    window.setPalette(pal);
}

namespace {

QMargins frameAround(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMargins windowManagerFrame(const QWidget& window) {
    // An unframed window gives null margins; the margins of another framed window then serve as
    // the estimate.
    if (const QMargins own = frameAround(window); !own.isNull()) return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible()) continue;
        if (const QMargins frame = frameAround(*other); !frame.isNull()) return frame;
    }
    return {};
}

}  // namespace

QRect centredClientRect(const QSize& client, const QMargins& frame, const QRect& area) {
    // Example: a 400×300 client with a frame of 1, 30, 1, 1 grows to 402×331; centred in 0,0
    // 1920×1040 it starts at 759,354, so the client lands at 760,384.
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, client.grownBy(frame), area)
        .marginsRemoved(frame);
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, the window is left where it is.
    if (!screen) return;
    window.setGeometry(
        centredClientRect(window.size(), windowManagerFrame(window), screen->availableGeometry()));
}
