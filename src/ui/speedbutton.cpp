/*
 * The constructor fixes the button's look once; setGlyph stores the Glyph along with the icon, so
 * glyph() can pass the same picture to another button.
 */
#include "speedbutton.h"

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
}

Glyph SpeedButton::glyph() const {
    return glyph_;
}

void SpeedButton::setGlyph(const Glyph& glyph) {
    glyph_ = glyph;
    setIcon(glyph.icon());
}
