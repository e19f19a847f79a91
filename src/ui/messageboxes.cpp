/*
 * Every public method calls one local helper, which builds a MessageBox with a single OK button
 * and blocks in exec() until the box is closed; only the icon, caption and text differ.
 */
#include "messageboxes.h"

#include <QApplication>

#include "messagebox.h"

namespace {

void show(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    // No parent: the box is application modal.
    MessageBox box(icon, caption, text, QMessageBox::Ok);
    // OK is both the default and the escape button, so Enter and Esc each close the box.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

}  // namespace

void MessageBoxes::beep() {
    QApplication::beep();
}

void MessageBoxes::plainBox(const QString& text) {
    show(QMessageBox::NoIcon, applicationTitle(), text);
}

void MessageBoxes::errorBox(const QString& text) {
    show(QMessageBox::Critical, QStringLiteral("Error"), text);
}

void MessageBoxes::errorReport(const QString& text) {
    show(QMessageBox::Critical, applicationTitle(), withFullStop(text));
}

// For example, "Disk full" becomes "Disk full." and "size 5" becomes "size 5.", while "Done!"
// stays as it is because '!' sorts before '.'.
QString MessageBoxes::withFullStop(const QString& text) {
    if (text.isEmpty() || text.back() <= QLatin1Char('.')) return text;
    return text + QLatin1Char('.');
}

QString MessageBoxes::applicationTitle() {
    return QCoreApplication::applicationName();
}
