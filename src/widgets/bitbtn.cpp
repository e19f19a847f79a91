#include "bitbtn.h"

#include <QKeyEvent>

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(16, 16));
}

Glyph BitBtn::glyph() const {
    return glyph_;
}

void BitBtn::setGlyph(const Glyph& glyph) {
    glyph_ = glyph;
    setIcon(glyph.icon());
}

void BitBtn::keyPressEvent(QKeyEvent* event) {
    // QPushButton takes Enter only as a dialog's (auto-)default button, which
    // would also change its frame; outside dialogs the key would go nowhere.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat()) click();
}
