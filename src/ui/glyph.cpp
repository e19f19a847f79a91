/*
 * Splits a bitmap twice as wide as it is tall into an enabled image (the left square) and a
 * disabled image (the right square). In both, every pixel of the bottom-left pixel's colour
 * becomes fully transparent, and icon() offers the pair as a QIcon. A null bitmap, or one of any
 * other shape, leaves every image null and makes isNull() true.
 */
#include "glyph.h"

Glyph::Glyph(const char* const* xpm) : Glyph(QImage(xpm)) {}

Glyph::Glyph(const QImage& bitmap) {
    if (bitmap.isNull() || bitmap.width() != 2 * bitmap.height()) return;
    m_bitmap = bitmap.convertToFormat(QImage::Format_RGB32);

    const int side = m_bitmap.height();
    // Taken from the RGB32 image, so its alpha is opaque. masked is converted from that same
    // image, so pixels of this colour compare equal to it exactly.
    const QRgb transparent = m_bitmap.pixel(0, side - 1);
    QImage masked = m_bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            if (row[x] == transparent) row[x] = qRgba(0, 0, 0, 0);
    }
    // Left square: the enabled image; right square: the disabled image.
    m_enabled = masked.copy(0, 0, side, side);
    m_disabled = masked.copy(side, 0, side, side);
}

bool Glyph::isNull() const {
    return m_bitmap.isNull();
}

QImage Glyph::bitmap() const {
    return m_bitmap;
}

QColor Glyph::transparentColor() const {
    if (isNull()) return {};
    return m_bitmap.pixelColor(0, m_bitmap.height() - 1);
}

QImage Glyph::enabledImage() const {
    return m_enabled;
}

QImage Glyph::disabledImage() const {
    return m_disabled;
}

QIcon Glyph::icon() const {
    QIcon icon;
    if (isNull()) return icon;
    const QPixmap enabled = QPixmap::fromImage(m_enabled);
    // Normal, Active and Selected all share the enabled image.
    icon.addPixmap(enabled, QIcon::Normal);
    icon.addPixmap(enabled, QIcon::Active);
    icon.addPixmap(enabled, QIcon::Selected);
    icon.addPixmap(QPixmap::fromImage(m_disabled), QIcon::Disabled);
    return icon;
}
