#pragma once
// A push button with a caption and a two-image glyph left of it (see Glyph):
// the glyph's left image shows while the button is enabled, its right image
// while it is disabled. Takes the keyboard focus like any push button; while
// it has the focus, Enter (main or keypad) clicks it as Space does, in any
// window, not only in dialogs. A held Enter clicks once.

#include <QPushButton>

#include "glyph.h"

class BitBtn : public QPushButton {
    Q_OBJECT

public:
    explicit BitBtn(QWidget* parent = nullptr);

    Glyph glyph() const;
    // Replaces the picture (a null Glyph shows none).
    void setGlyph(const Glyph& glyph);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Glyph glyph_;
};
