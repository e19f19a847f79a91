#pragma once
// A button glyph in the two-image form: one bitmap, twice as wide as high,
// holding two square images side by side, the left one for the enabled button
// and the right one for the disabled button. The colour of the bitmap's
// bottom-left pixel is the transparent colour: every pixel of that colour, in
// either half, is left out when the images are drawn.
//
// A Glyph is a plain value; copying it copies the picture, so a button's glyph
// can be handed whole to another button.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

class Glyph {
public:
    // No picture: isNull() is true and every image is null.
    Glyph() = default;
    // Reads XPM text (as in pixelart.h). Data that does not parse, or a
    // bitmap that is not exactly twice as wide as high, gives a null Glyph.
    explicit Glyph(const char* const* xpm);
    // The same from a bitmap already in memory.
    explicit Glyph(const QImage& bitmap);

    bool isNull() const;

    // The bitmap as given, transparent colour still in it (RGB32).
    QImage bitmap() const;
    // Colour of the bottom-left pixel of the bitmap (invalid when null).
    QColor transparentColor() const;
    // Left and right half with the transparent colour made fully transparent
    // (ARGB32, height x height).
    QImage enabledImage() const;
    QImage disabledImage() const;
    // An icon showing enabledImage() in the Normal, Active and Selected modes
    // and disabledImage() in the Disabled mode. Needs a QGuiApplication.
    QIcon icon() const;

    // Two glyphs are equal when their bitmaps are equal pixel for pixel.
    friend bool operator==(const Glyph& a, const Glyph& b) { return a.bitmap_ == b.bitmap_; }

private:
    QImage bitmap_;
    QImage enabled_;
    QImage disabled_;
};
