// The exported theme icons: one per size, each the pixel art scaled by
// nearest neighbour (only the art's own colours, whole blocks when the size
// is a multiple of the art's).
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "pixelart.h"

namespace {

class IconSize : public ::testing::TestWithParam<int> {};

TEST_P(IconSize, IsTheArtScaledByNearestNeighbour) {
    const int size = GetParam();
    const QString path = QStringLiteral(KVIRLON_ICON_DIR "/%1x%1/" KVIRLON_APP_ID ".png").arg(size);
    const QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << path.toStdString();
    EXPECT_EQ(icon.size(), QSize(size, size));

    const QImage art = QImage(pixelart::applesXpm).convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> palette;
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) palette.insert(art.pixel(x, y));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            ASSERT_TRUE(palette.contains(icon.pixel(x, y))) << "blended pixel at " << x << "," << y;

    if (size % art.width() == 0) {
        const int block = size / art.width();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(icon.pixel(x, y), art.pixel(x / block, y / block)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconSize, ::testing::Values(16, 24, 32, 48, 64, 128, 256),
                         [](const auto& info) { return "Px" + std::to_string(info.param); });

}  // namespace
