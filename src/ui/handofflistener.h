#pragma once
// The running instance's ear for a second start: watches the handoff
// socket (filehandoff.h) from the event loop and announces the paths of each
// accepted message.

#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace kvirlon {
class FileHandoff;
}

class HandoffListener : public QObject {
    Q_OBJECT

public:
    // handoff must be listening and outlive this object.
    explicit HandoffListener(kvirlon::FileHandoff& handoff, QObject* parent = nullptr);

signals:
    // The paths (1 to 3, absolute) that a second start of our user sent.
    void filesArrived(const QStringList& paths);

private:
    void acceptWaiting();

    kvirlon::FileHandoff& handoff_;
    QSocketNotifier* notifier_;
};
