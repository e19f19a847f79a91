#include "speedbutton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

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

void SpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    if (option.state & QStyle::State_On) {  // checked draws as unchecked
        option.state &= ~QStyle::State_On;
        if (!isDown()) option.state |= QStyle::State_Raised;
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
