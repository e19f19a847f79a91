// The About box: places and texts, frame, stretched picture, and how it
// closes (OK and Enter accept, Escape does nothing, the title bar cancels).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include "formcontrols.h"
#include "rowname.h"

#include "designedplaces.h"
#include "programicon.h"
#include "taboutbox.h"

namespace {

class AboutBoxPlaces : public ::testing::TestWithParam<DesignedPlace> {
protected:
    // googletest makes a fresh fixture for each row, so every layout check sees a newly built box
    // that has never been shown.
    TAboutBox box;
};

TEST_P(AboutBoxPlaces, ControlStandsAtItsPlace) {
    EXPECT_TRUE(standsAtItsPlace(box, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Layout, AboutBoxPlaces, ::testing::ValuesIn(kAboutBoxPlaces),
                         kvirlon::test::RowName());

TEST(AboutBoxTexts, CaptionAndLabelsAreExact) {
    TAboutBox box;
    EXPECT_EQ(box.objectName(), QStringLiteral("AboutBox"));
    EXPECT_EQ(box.windowTitle().toStdString(), "About");
    EXPECT_EQ(controls(box).ProductName->text().toStdString(), "\"Квирлон\" двух файлов");
    EXPECT_EQ(controls(box).Version->text().toStdString(), "Версия  1.02  от 07.12.1999");
    EXPECT_TRUE(controls(box).Copyright->text().startsWith(QStringLiteral("Copyright")));
    EXPECT_EQ(controls(box).Comments->text().toStdString(),
              "Программа побайтно сравнивает содержимое двух файлов и результат направляет в "
              "текстовый файл.");
    EXPECT_EQ(controls(box).OKButton->text().toStdString(), "OK");
}

TEST(AboutBoxTexts, CommentIsCentredAndWrapsWithinItsBox) {
    TAboutBox box;
    EXPECT_TRUE(controls(box).Comments->wordWrap());
    EXPECT_TRUE(controls(box).Comments->alignment() & Qt::AlignHCenter);
    const int lineHeight = controls(box).Comments->fontMetrics().height();
    // The width is a fixed number rather than read from the label, so the wrap check does not
    // depend on the label's current geometry.
    const int needed = controls(box).Comments->heightForWidth(257);
    EXPECT_GT(needed, lineHeight);  // more than one line at this width
    EXPECT_LE(needed, 41);          // and no more than the label's height
}

TEST(AboutBoxFrame, FixedDialogWithCloseButtonOnlyInButtonFaceColour) {
    TAboutBox box;
    EXPECT_EQ(box.size(), QSize(298, 219));
    // Equal minimum and maximum sizes make the dialog's frame impossible to resize.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    // Masking with WindowType_Mask separates the window type from the hint bits tested on the next
    // lines.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));
    // The dialog's background must use the palette's button colour, not the default window colour.
    EXPECT_EQ(box.palette().color(QPalette::Window), box.palette().color(QPalette::Button));
    EXPECT_FALSE(box.isSizeGripEnabled());
}

TEST(AboutBoxFrame, OkIsTheDefaultAndOnlyFocusableControl) {
    TAboutBox box;
    EXPECT_TRUE(controls(box).OKButton->isDefault());
    // Every child widget except OK must refuse Tab focus; when one fails, its objectName goes into
    // the failure message.
    for (QWidget* w : box.findChildren<QWidget*>()) {
        if (w == controls(box).OKButton)
            EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
        else
            EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
    }
}

TEST(AboutBoxPicture, ProgramIconStretchedOverTheWholeImageArea) {
    TAboutBox box;
    ASSERT_TRUE(controls(box).ProgramIcon->hasScaledContents());
    // The icon keeps its alpha so transparent pixels can be skipped. The grab is read as RGB32, so
    // a shown pixel equals source | 0xFF000000, the icon's colour with full alpha.
    const QImage icon = programIconPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shown =
        controls(box).ProgramIcon->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(65, 57));
    // Each icon pixel covers about 2 x 1.8 screen pixels: sample the middle of
    // every covered cell and compare the opaque ones with the icon.
    int compared = 0;
    for (int iy = 0; iy < 32; ++iy) {
        for (int ix = 0; ix < 32; ++ix) {
            const QRgb source = icon.pixel(ix, iy);
            if (qAlpha(source) != 255) continue;
            // This maps icon column ix to the centre of its cell in the 65-pixel-wide picture: ix
            // = 0 gives 65/64 = 1, and ix = 31 gives 63*65/64 = 63. Rows use 57 the same way, so
            // iy = 31 gives 63*57/64 = 56, inside the 57-pixel height.
            const int sx = (2 * ix + 1) * 65 / 64;
            const int sy = (2 * iy + 1) * 57 / 64;
            EXPECT_EQ(shown.pixel(sx, sy), source | 0xFF000000u) << ix << "," << iy;
            ++compared;
        }
    }
    // Requiring more than 200 compared pixels stops the test from passing on an icon that is
    // almost all transparent, where nearly nothing would be sampled.
    EXPECT_GT(compared, 200);
}

// Shows the box modally, runs `whileOpen` once it is up, and returns what
// ShowModal() returned. A box still open after five seconds is closed from
// outside, and that counts as a failure.
int showModalAnd(TAboutBox& box, const std::function<void()>& whileOpen) {
    // forced records whether the guard had to end the dialog, because the Rejected result it gives
    // could not be told apart from a real cancel.
    bool forced = false;
    // A zero-delay single shot runs only once ShowModal's modal loop is handling events, so
    // whileOpen acts while the box is on screen and active.
    QTimer::singleShot(0, &box, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
        whileOpen();
    });
    QTimer guard;
    guard.setSingleShot(true);
    // Ends the modal loop with Rejected after five seconds, so a box that never closes cannot hang
    // the test run.
    QObject::connect(&guard, &QTimer::timeout, &box, [&] {
        forced = true;
        box.done(QDialog::Rejected);
    });
    guard.start(5000);
    const int result = box.ShowModal();
    EXPECT_FALSE(forced) << "the box did not close";
    return result;
}

QWidget* keyTarget(TAboutBox& box) {
    // Keys go to the focused widget if there is one, otherwise to the box itself, so Return and
    // Escape reach the dialog either way.
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : &box;
}

TEST(AboutBoxClosing, OkButtonGivesOk) {
    TAboutBox box;
    // ShowModal returns the box's own mrOk code, while result() holds Qt's Accepted.
    EXPECT_EQ(showModalAnd(box, [&] { QTest::mouseClick(controls(box).OKButton, Qt::LeftButton); }),
              TAboutBox::mrOk);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

TEST(AboutBoxClosing, EnterGivesOk) {
    TAboutBox box;
    EXPECT_EQ(showModalAnd(box, [&] { QTest::keyClick(keyTarget(box), Qt::Key_Return); }),
              TAboutBox::mrOk);
}

TEST(AboutBoxClosing, EscapeDoesNothing) {
    TAboutBox box;
    bool openAfterEscape = false;
    const int result = showModalAnd(box, [&] {
        QTest::keyClick(keyTarget(box), Qt::Key_Escape);
        // processEvents lets any close that Escape might trigger take effect before visibility is
        // read. The OK click then ends the loop, so the five-second guard never fires.
        QCoreApplication::processEvents();
        openAfterEscape = box.isVisible();
        controls(box).OKButton->click();
    });
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(result, TAboutBox::mrOk);
}

TEST(AboutBoxClosing, TitleBarCloseGivesCancel) {
    TAboutBox box;
    // close() sends the same close event as the title bar's close button, and the box answers it
    // with mrCancel.
    EXPECT_EQ(showModalAnd(box, [&] { box.close(); }), TAboutBox::mrCancel);
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

TEST(AboutBoxClosing, ShowsAgainAfterClosing) {
    TAboutBox box;
    EXPECT_EQ(showModalAnd(box, [&] { box.close(); }), TAboutBox::mrCancel);
    // A second ShowModal on the same box must open and close again, which shows that closing
    // leaves the box ready for reuse.
    EXPECT_EQ(showModalAnd(box, [&] { controls(box).OKButton->click(); }), TAboutBox::mrOk);
}

}  // namespace
