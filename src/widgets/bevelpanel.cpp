#include "bevelpanel.h"

#include <QPainter>

namespace {

// Draws one bevel on the border of `r`: the top-left colour on the top line
// (without its right end) and the left line (without its bottom end), the
// bottom-right colour on the right and bottom lines.
void drawBevel(QPainter& p, const QRect& r, BevelPanel::Bevel bevel, const QPalette& pal) {
    if (bevel == BevelPanel::bvNone) return;
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor topLeft = bevel == BevelPanel::bvRaised ? light : dark;
    const QColor bottomRight = bevel == BevelPanel::bvRaised ? dark : light;
    p.fillRect(r.left(), r.top(), r.width() - 1, 1, topLeft);
    p.fillRect(r.left(), r.top(), 1, r.height() - 1, topLeft);
    p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}

int bevelWidth(BevelPanel::Bevel bevel) {
    return bevel == BevelPanel::bvNone ? 0 : 1;
}

}  // namespace

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    bevelsChanged();
}

BevelPanel::Bevel BevelPanel::bevelOuter() const {
    return outer_;
}

BevelPanel::Bevel BevelPanel::bevelInner() const {
    return inner_;
}

void BevelPanel::setBevelOuter(Bevel bevel) {
    outer_ = bevel;
    bevelsChanged();
}

void BevelPanel::setBevelInner(Bevel bevel) {
    inner_ = bevel;
    bevelsChanged();
}

void BevelPanel::bevelsChanged() {
    const int m = bevelWidth(outer_) + bevelWidth(inner_);
    setContentsMargins(m, m, m, m);
    update();
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect outer = rect();
    drawBevel(p, outer, outer_, palette());
    const int w = bevelWidth(outer_);
    drawBevel(p, outer.adjusted(w, w, -w, -w), inner_, palette());
}
