/*
 * Watches the handoff's descriptor with a QSocketNotifier and, each time it becomes readable,
 * takes one waiting handoff and emits its paths as a QStringList.
 */
#include "handofflistener.h"

#include <QSocketNotifier>

#include "filehandoff.h"

HandoffListener::HandoffListener(kvirlon::FileHandoff& handoff, QObject* parent)
    : QObject(parent),
      handoff_(handoff),
      notifier_(new QSocketNotifier(handoff.fd(), QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &HandoffListener::acceptWaiting);
}

void HandoffListener::acceptWaiting() {
    const auto paths = handoff_.acceptOne();
    // An empty result from acceptOne emits nothing.
    if (!paths) return;
    QStringList list;
    // fromStdString reads each path's bytes as UTF-8.
    for (const std::string& path : *paths) list << QString::fromStdString(path);
    emit filesArrived(list);
}
