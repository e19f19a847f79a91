#pragma once
// A small button that shows only a two-image glyph (see Glyph): the left
// image while enabled, the right one while disabled. A click leaves the
// keyboard focus where it was; Tab reaches the button while it is shown
// (Space presses it then, and a focus frame is drawn around its glyph).
// A checkable button looks the same checked or not: its checked state is
// there for screen readers (the pause button's "paused"), who are told it as
// checked and pressed (see SpeedButtonAccessible).

#include <QToolButton>

#include "glyph.h"

class SpeedButton : public QToolButton {
    Q_OBJECT

public:
    explicit SpeedButton(QWidget* parent = nullptr);

    Glyph glyph() const;
    // Replaces the picture (a null Glyph shows none). Copying a glyph from
    // one button to another: b->setGlyph(a->glyph()).
    void setGlyph(const Glyph& glyph);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
};
