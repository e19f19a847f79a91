// Button glyphs and the program icon: sizes, transparent colour, the two
// halves, the colours of the pictures, and how buttons show them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSet>
#include <QTest>
#include "rowname.h"

#include "bitbtn.h"
#include "glyph.h"
#include "pixelart.h"
#include "programicon.h"
#include "speedbutton.h"

namespace {

// Opaque ARGB colours that the pictures are checked for.
constexpr QRgb kOlive = 0xFF808000;
constexpr QRgb kPurple = 0xFF800080;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;
constexpr QRgb kAqua = 0xFF00FFFF;
constexpr QRgb kGreen = 0xFF008000;

// Distinct pixel values, alpha included.
QSet<QRgb> coloursOf(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

// Counts pixels exactly equal to colour, alpha included, so a pixel with the same RGB but other
// alpha does not count.
int count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

struct GlyphCase {
    const char* name;
    const char* const* xpm;
    // The colour of the bitmap's bottom-left pixel, which both halves show as clear.
    QRgb transparent;
    std::vector<QRgb> coloursInPicture;  // colours the enabled image must show
};

void PrintTo(const GlyphCase& c, std::ostream* os) {
    *os << c.name;
}

class ButtonGlyph : public ::testing::TestWithParam<GlyphCase> {
protected:
    // Built from the case's XPM picture, fresh for each test.
    Glyph glyph{GetParam().xpm};
};

TEST_P(ButtonGlyph, IsTwoImagesOfSixteenWithTheBottomLeftColourTransparent) {
    ASSERT_FALSE(glyph.isNull());
    const QImage bitmap = glyph.bitmap();
    // Two 16×16 pictures side by side: the left one enabled, the right one disabled.
    EXPECT_EQ(bitmap.size(), QSize(32, 16));
    EXPECT_LE(coloursOf(bitmap).size(), 16);
    EXPECT_EQ(bitmap.pixel(0, 15), GetParam().transparent);
    EXPECT_EQ(glyph.transparentColor().rgb(), GetParam().transparent);

    const QImage halves[] = {glyph.enabledImage(), glyph.disabledImage()};
    for (int half = 0; half < 2; ++half) {
        const QImage& image = halves[half];
        ASSERT_EQ(image.size(), QSize(16, 16));
        ASSERT_TRUE(image.hasAlphaChannel());
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Alpha follows the source exactly: 0 where the source pixel has the transparent
                // colour and 255 everywhere else, never anything partial.
                const bool transparentInSource =
                    bitmap.pixel(half * 16 + x, y) == GetParam().transparent;
                const int alpha = qAlpha(image.pixel(x, y));
                EXPECT_EQ(alpha, transparentInSource ? 0 : 255)
                    << "half " << half << " at " << x << "," << y;
                opaque += alpha == 255;
            }
        }
        // More than 10 opaque pixels keeps an empty half from passing the loop.
        EXPECT_GT(opaque, 10) << "half " << half << " is nearly empty";
        EXPECT_EQ(qAlpha(image.pixel(0, 15)), 0);
    }
    EXPECT_NE(halves[0], halves[1]);
}

TEST_P(ButtonGlyph, DisabledImageIsGreyAndWhiteReliefOfTheSameShape) {
    const QImage enabled = glyph.enabledImage();
    const QImage disabled = glyph.disabledImage();
    int grey = 0;
    int white = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QRgb d = disabled.pixel(x, y);
            if (qAlpha(d) == 0) continue;
            // The disabled picture holds only grey and white. Its grey pixels must be opaque in
            // the enabled picture too, while white ones may fall where the enabled picture is
            // clear.
            ASSERT_TRUE(d == kGrey || d == kWhite)
                << "colour " << std::hex << d << " at " << x << "," << y;
            if (d == kGrey) {
                ++grey;
                // Grey only where the enabled picture has a pixel of its own.
                EXPECT_EQ(qAlpha(enabled.pixel(x, y)), 255) << "at " << x << "," << y;
            } else {
                ++white;
            }
        }
    }
    EXPECT_GT(grey, 5);
    EXPECT_GT(white, 5);
}

TEST_P(ButtonGlyph, EnabledImageShowsThePicturesColours) {
    const QImage enabled = glyph.enabledImage();
    for (QRgb colour : GetParam().coloursInPicture)
        EXPECT_GT(count(enabled, colour), 0) << "missing colour " << std::hex << colour;
}

TEST_P(ButtonGlyph, IconShowsLeftImageEnabledAndRightImageDisabled) {
    const QIcon icon = glyph.icon();
    const auto pixmapOf = [&](QIcon::Mode mode) {
        return icon.pixmap(QSize(16, 16), 1.0, mode)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    // Normal and Active both take the left image and Disabled the right one; converting to ARGB32
    // lets the pixmaps compare with the images.
    EXPECT_EQ(pixmapOf(QIcon::Normal), glyph.enabledImage());
    EXPECT_EQ(pixmapOf(QIcon::Active), glyph.enabledImage());
    EXPECT_EQ(pixmapOf(QIcon::Disabled), glyph.disabledImage());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ButtonGlyph,
    ::testing::Values(GlyphCase{"Sheet", pixelart::sheetXpm, kOlive, {kWhite, kBlack, kYellow}},
                      GlyphCase{"Film", pixelart::filmXpm, kOlive, {kBlack, kWhite, kRed}},
                      GlyphCase{"Brush", pixelart::brushXpm, kPurple, {kYellow, kRed, kBlack}},
                      GlyphCase{"Question", pixelart::questionXpm, kOlive, {kYellow, kWhite, kRed}},
                      GlyphCase{"Prohibition", pixelart::prohibitionXpm, kOlive, {kRed, kBlack}},
                      GlyphCase{"Play", pixelart::playXpm, kOlive, {kAqua, kBlack, kWhite, kGrey}},
                      GlyphCase{
                          "Pause", pixelart::pauseXpm, kOlive, {kAqua, kBlack, kWhite, kGrey}}),
    kvirlon::test::RowName());

TEST(GlyphValue, BitmapNotTwiceAsWideAsHighGivesNoPicture) {
    QImage square(16, 16, QImage::Format_RGB32);
    square.fill(Qt::red);
    // A bitmap not twice as wide as it is high, or no bitmap at all, gives a null glyph, whose
    // icon is null and whose transparent colour is invalid.
    EXPECT_TRUE(Glyph(square).isNull());
    EXPECT_TRUE(Glyph(QImage()).isNull());
    EXPECT_TRUE(Glyph().icon().isNull());
    EXPECT_FALSE(Glyph().transparentColor().isValid());
}

TEST(GlyphValue, AnyBottomLeftColourIsTheTransparentOne) {
    QImage bitmap(8, 4, QImage::Format_RGB32);
    bitmap.fill(Qt::blue);
    // The 8×4 bitmap splits into two 4×4 halves: (1,1) lies in the left one, and (5,2) lies in the
    // right one at x 5-4 = 1.
    bitmap.setPixel(1, 1, kRed);
    bitmap.setPixel(5, 2, kBlack);
    const Glyph glyph(bitmap);
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(glyph.transparentColor(), QColor(Qt::blue));
    EXPECT_EQ(glyph.enabledImage().pixel(1, 1), kRed);
    EXPECT_EQ(qAlpha(glyph.enabledImage().pixel(0, 0)), 0);
    // Here the right half is used as drawn: its black pixel stays black at (1,2), and its blue
    // ground is clear.
    EXPECT_EQ(glyph.disabledImage().pixel(1, 2), kBlack);
    EXPECT_EQ(qAlpha(glyph.disabledImage().pixel(2, 2)), 0);
}

// A button drawn enabled shows the red of the prohibition sign; drawn
// disabled, only its grey relief.
template <class Button>
void expectButtonSwapsImages() {
    Button button;
    button.resize(23, 22);
    button.setGlyph(Glyph(pixelart::prohibitionXpm));
    const QImage enabled = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // More than 20 red pixels while enabled; while disabled there must be no red and over 20 grey,
    // so the button has switched to the right image.
    EXPECT_GT(count(enabled, kRed), 20);
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(count(disabled, kRed), 0);
    EXPECT_GT(count(disabled, kGrey), 20);
}

TEST(ButtonDrawing, SpeedButtonShowsLeftImageEnabledRightImageDisabled) {
    expectButtonSwapsImages<SpeedButton>();
}

TEST(ButtonDrawing, BitBtnShowsLeftImageEnabledRightImageDisabled) {
    expectButtonSwapsImages<BitBtn>();
}

TEST(ButtonDrawing, GlyphCopiesWholeFromOneButtonToAnother) {
    SpeedButton play;
    SpeedButton pause;
    SpeedButton target;
    play.setGlyph(Glyph(pixelart::playXpm));
    pause.setGlyph(Glyph(pixelart::pauseXpm));
    // setGlyph takes the glyph from another button. Equality compares whole glyphs, so after the
    // second setGlyph nothing of pause remains.
    target.setGlyph(pause.glyph());
    EXPECT_EQ(target.glyph(), pause.glyph());
    target.setGlyph(play.glyph());
    EXPECT_EQ(target.glyph(), play.glyph());
    EXPECT_FALSE(target.glyph() == pause.glyph());
    // The icon the target shows is play's left image.
    EXPECT_EQ(target.icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32),
              play.glyph().enabledImage());
}

TEST(ButtonDrawing, SpeedButtonClickLeavesTheFocusWhereItWas) {
    QWidget window;
    QLineEdit edit(&window);
    SpeedButton button(&window);
    // Placed apart from the line edit, at x 100, so the click lands on the button alone.
    button.setGeometry(100, 0, 23, 22);
    int clicks = 0;
    QObject::connect(&button, &QToolButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit.setFocus();
    // The click must not take the focus from the edit.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(edit.hasFocus());
    EXPECT_EQ(button.focusPolicy(), Qt::TabFocus) << "reached by Tab, never by a click";
}

TEST(ProgramIcon, IsThirtyTwoSquareWithTransparencyAroundTwoApples) {
    const QImage icon = programIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // 32×32 with at most 16 colours, clear at both top corners and at (16,2) between the apples.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_LE(coloursOf(icon).size(), 16);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 2)), 0);
    // Each 16-pixel half holds one apple: red without yellow on the left, yellow without red on
    // the right.
    const QImage left = icon.copy(0, 0, 16, 32);
    const QImage right = icon.copy(16, 0, 16, 32);
    EXPECT_GT(count(left, kRed), 60);   // the red apple
    EXPECT_GT(count(left, kBlack), 3);  // its stalk
    EXPECT_EQ(count(left, kYellow), 0);
    EXPECT_GT(count(right, kYellow), 60);  // the yellow apple
    EXPECT_GT(count(right, kGreen), 6);    // its leaves
    EXPECT_EQ(count(right, kRed), 0);
    EXPECT_FALSE(programIcon().isNull());
}

}  // namespace
