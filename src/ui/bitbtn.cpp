#include "bitbtn.h"

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(16, 16));
}

Glyph BitBtn::glyph() const {
    return m_glyph;
}

void BitBtn::setGlyph(const Glyph& glyph) {
    m_glyph = glyph;
    setIcon(glyph.icon());
}
