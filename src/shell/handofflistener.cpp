#include "handofflistener.h"

#include <QMetaObject>

#include "filehandoff.h"
#include "handoffserver.h"
#include "pathstring.h"

HandoffListener::HandoffListener(const kvirlon::FileHandoff& handoff, QObject* parent)
    : QObject(parent) {
    // Runs on the server's thread: the paths travel to ours as a queued call.
    server_ = std::make_unique<kvirlon::HandoffServer>(
        handoff, [this](kvirlon::FileHandoff::Request request) {
            if (request.viewAt) {
                QMetaObject::invokeMethod(
                    this,
                    [this, paths = std::move(request.paths), offset = *request.viewAt] {
                        emit viewArrived(paths[0], paths[1], offset);
                    },
                    Qt::QueuedConnection);
                return;
            }
            QStringList list;
            for (const std::string& path : request.paths) list << PathString::fromBytes(path);
            QMetaObject::invokeMethod(
                this, [this, list] { emit filesArrived(list); }, Qt::QueuedConnection);
        });
}

HandoffListener::~HandoffListener() = default;
