/*
 * Wraps every event delivery in a try block and sends any exception that escapes to the
 * MessageBoxes error report.
 */
#include "guardedapplication.h"

#include <exception>

#include "messageboxes.h"

GuardedApplication::GuardedApplication(int& argc, char** argv, MessageBoxes& boxes)
    : QApplication(argc, argv), boxes_(boxes) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        boxes_.errorReport(QString::fromUtf8(e.what()));
    } catch (...) {
        boxes_.errorReport(QStringLiteral("Unknown error"));
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}
