#include "messagebox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QScreen>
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

QString MessageBox::breakableText(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    static const QChar kBreak(0x200B);  // zero-width space: a line may end here
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text.at(end).isSpace()) ++end;
        const QString word = text.mid(start, end - start);
        if (metrics.horizontalAdvance(word) <= maxWidth) {
            out += word;
        } else {
            QString part;
            for (const QChar c : word) {
                if (!part.isEmpty() && metrics.horizontalAdvance(part + c) > maxWidth) {
                    out += kBreak;
                    part.clear();
                }
                out += c;
                part += c;
                if (c == QLatin1Char('/')) {
                    out += kBreak;
                    part.clear();
                }
            }
        }
        // The blanks after the word, as they are.
        while (end < text.size() && text.at(end).isSpace()) out += text.at(end++);
        start = end;
    }
    return out;
}

void MessageBox::showEvent(QShowEvent* event) {
    // The message label wraps at about this width (QMessageBox's own limit:
    // half the screen, at most 500 pixels); a longer word is broken for it.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        const int wrapWidth = shown ? qMin(shown->availableGeometry().width() / 2, 500) : 500;
        // text() is the label's: read it before the label changes.
        const QString whole = text();
        const QString breakable = breakableText(whole, label->fontMetrics(), wrapWidth);
        if (breakable != whole) {
            label->setText(breakable);
            label->setAccessibleName(whole);
        }
    }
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

bool MessageBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    const QEvent::Type type = event->type();
    if (!placedWithOwnFrame_ && isVisible() &&
        (type == QEvent::WindowActivate || type == QEvent::Move) && frameGeometry() != geometry()) {
        placedWithOwnFrame_ = true;
        centreOnScreen(*this);
    }
    return handled;
}
