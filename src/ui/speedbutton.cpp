#include "speedbutton.h"

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
}

Glyph SpeedButton::glyph() const {
    return m_glyph;
}

void SpeedButton::setGlyph(const Glyph& glyph) {
    m_glyph = glyph;
    setIcon(glyph.icon());
}
