/*
 * A push button that shows a Glyph's icon at 16 by 16 pixels and keeps the glyph so that glyph()
 * returns it.
 */
#include "bitbtn.h"

BitBtn::BitBtn(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(16, 16));
}

Glyph BitBtn::glyph() const {
    return glyph_;
}

void BitBtn::setGlyph(const Glyph& glyph) {
    glyph_ = glyph;
    // A null glyph gives an empty icon.
    setIcon(glyph.icon());
}
