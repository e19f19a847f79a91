#pragma once
// A QMessageBox as the program shows it: at least as wide as its caption
// needs in a window manager's title bar (the caption in a bold face of at
// least 11 points, with room for an icon and three title-bar buttons), and
// placed by the program itself in the middle of the available area of its
// screen, so that it stands centred with or without a window manager (Qt's
// own placement guesses a frame and lands above the centre). A long word,
// such as a path, is broken over lines as needed (after its slashes first),
// so that the whole text stands in the box; screen readers still get the
// text as it is.

#include <QMessageBox>

class MessageBox : public QMessageBox {
    Q_OBJECT

public:
    MessageBox(Icon icon, const QString& caption, const QString& text,
               StandardButtons buttons = NoButton, QWidget* parent = nullptr);

    // The width, in pixels, that the caption needs in a title bar.
    static int captionWidth(const QString& caption);

    // text with invisible break points (zero-width spaces) in every run
    // without blanks that is wider than maxWidth in metrics: after each '/'
    // of such a run, and wherever a part would still be wider. Text without
    // such a run comes back unchanged.
    static QString breakableText(const QString& text, const QFontMetrics& metrics, int maxWidth);

protected:
    void showEvent(QShowEvent* event) override;
    // A box shown before any other window of the program has been framed is
    // placed without knowing its frame; once the window manager has framed
    // it (it is moved or activated), it is placed again, once, with its own.
    bool event(QEvent* event) override;

private:
    bool placedWithOwnFrame_ = false;
};
