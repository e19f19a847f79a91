/*
 * Builds every box as a MessageBox run modally with exec(). plainBox, errorBox and errorReport all
 * pass through the virtual show(), and question() through the virtual ask(), the two points a test
 * double replaces.
 */
#include "messageboxes.h"

#include <QAbstractButton>
#include <QApplication>

#include "messagebox.h"

void MessageBoxes::beep() {
    QApplication::beep();
}

void MessageBoxes::plainBox(const QString& text) {
    show(Kind::Plain, text);
}

void MessageBoxes::errorBox(const QString& text) {
    show(Kind::Error, text);
}

void MessageBoxes::errorReport(const QString& text) {
    // Example: "No file" becomes "No file."; "Done!" stays as it is, since '!' sorts before '.';
    // "Reason:" gains a '.', since ':' sorts after it.
    const bool stopNeeded = !text.isEmpty() && text.back() > QLatin1Char('.');
    show(Kind::Report, stopNeeded ? text + QLatin1Char('.') : text);
}

void MessageBoxes::show(Kind kind, const QString& text) {
    // Only Error takes the caption "Error"; Report, like Plain, shows the application title.
    const bool plain = kind == Kind::Plain;
    // No parent: the box is application modal.
    MessageBox box(plain ? QMessageBox::NoIcon : QMessageBox::Critical,
                   kind == Kind::Error ? QStringLiteral("Error") : applicationTitle(), text,
                   QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

bool MessageBoxes::question(const QString& text) {
    return ask(text);
}

bool MessageBoxes::ask(const QString& text) {
    MessageBox box(QMessageBox::Question, applicationTitle(), text,
                   QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    // Any other button, or none, gives false.
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

QString MessageBoxes::applicationTitle() {
    return QCoreApplication::applicationName();
}
