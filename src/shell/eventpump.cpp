/*
 * Both calls forward to Qt's processEvents, the second blocking until events arrive.
 */
#include "eventpump.h"

#include <QCoreApplication>

void EventPump::processEvents() {
    QCoreApplication::processEvents();
}

void EventPump::waitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
