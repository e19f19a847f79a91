/*
 * Sets the button up as a tab-focusable, icon-only tool button and paints it with its checked
 * state removed.
 */
#include "speedbutton.h"

#include <QAccessible>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "speedbuttonaccessible.h"

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    // The first SpeedButton built installs the accessibility factory, once per process.
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&SpeedButtonAccessible::create), true);
    (void)accessibleInstalled;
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
    // A checked button loses State_On and, unless held down, gains State_Raised, so it draws like
    // an unchecked one.
    if (option.state & QStyle::State_On) {  // checked draws as unchecked
        option.state &= ~QStyle::State_On;
        if (!isDown()) option.state |= QStyle::State_Raised;
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
