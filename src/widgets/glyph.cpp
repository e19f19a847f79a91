/*
 * Splits a double-width bitmap into enabled and disabled halves, masks the transparent colour in
 * both, and builds icons from them.
 */
#include "glyph.h"

Glyph::Glyph(const char* const* xpm) : Glyph(QImage(xpm)) {}

Glyph::Glyph(const QImage& bitmap) {
    // A null or wrongly proportioned bitmap leaves all three images null, so isNull() is true; for
    // example, 32 x 16 passes and 32 x 15 does not.
    if (bitmap.isNull() || bitmap.width() != 2 * bitmap.height()) return;
    bitmap_ = bitmap.convertToFormat(QImage::Format_RGB32);

    const int side = bitmap_.height();
    // Read from the RGB32 copy, so it matches the opaque ARGB32 pixels exactly.
    const QRgb transparent = bitmap_.pixel(0, side - 1);
    QImage masked = bitmap_.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (row[x] == transparent) row[x] = qRgba(0, 0, 0, 0);
    }
    enabled_ = masked.copy(0, 0, side, side);
    disabled_ = masked.copy(side, 0, side, side);
}

bool Glyph::isNull() const {
    return bitmap_.isNull();
}

QImage Glyph::bitmap() const {
    return bitmap_;
}

QColor Glyph::transparentColor() const {
    if (isNull()) return {};
    return bitmap_.pixelColor(0, bitmap_.height() - 1);
}

QImage Glyph::enabledImage() const {
    return enabled_;
}

QImage Glyph::disabledImage() const {
    return disabled_;
}

QIcon Glyph::icon() const {
    QIcon icon;
    if (isNull()) return icon;
    const QPixmap enabled = QPixmap::fromImage(enabled_);
    icon.addPixmap(enabled, QIcon::Normal);
    icon.addPixmap(enabled, QIcon::Active);
    icon.addPixmap(enabled, QIcon::Selected);
    // Setting Disabled explicitly keeps QIcon from deriving a greyed copy of the enabled image.
    icon.addPixmap(QPixmap::fromImage(disabled_), QIcon::Disabled);
    return icon;
}
