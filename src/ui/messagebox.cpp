#include "messagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLayout>
#include <QStyle>

#include "windowplacement.h"

MessageBox::MessageBox(Icon icon, const QString& caption, const QString& text,
                       StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, caption, text, buttons, parent) {}

int MessageBox::captionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() < 11) font.setPointSizeF(11);
    const int button = qMax(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), 24);
    return QFontMetrics(font).horizontalAdvance(caption) + 4 * button;
}

void MessageBox::showEvent(QShowEvent* event) {
    // The box sizes itself to its layout's minimum here (and again whenever
    // its layout changes): the button row is made wide enough for the caption.
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        const QMargins margins = layout()->contentsMargins();
        buttons->setMinimumWidth(captionWidth(windowTitle()) - margins.left() - margins.right());
    }
    QMessageBox::showEvent(event);
    // Only now is the size known, and with it the place.
    centreOnScreen(*this);
}
