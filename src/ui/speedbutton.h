#pragma once
// A small button that shows only a two-image glyph (see Glyph): the left
// image while enabled, the right one while disabled. It never takes the
// keyboard focus, so it is not in the tab order; it reacts to the mouse only.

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

private:
    Glyph glyph_;
};
