/*
 * Bridges the handoff server's thread to this object's thread: the server's callback queues
 * arrived() here, which checks accepting_, emits one signal and then answers the ticket.
 */
#include "handofflistener.h"

#include <QMetaObject>

#include "filehandoff.h"
#include "handoffserver.h"
#include "pathstring.h"

HandoffListener::HandoffListener(const kvirlon::FileHandoff& handoff, QObject* parent)
    : QObject(parent) {
    // Runs on the server's thread: the request travels to ours as a queued
    // call, and is answered from there.
    server_ = std::make_unique<kvirlon::HandoffServer>(
        handoff, [this](std::uint64_t ticket, kvirlon::FileHandoff::Request request) {
            QMetaObject::invokeMethod(
                this, [this, ticket, request = std::move(request)] { arrived(ticket, request); },
                Qt::QueuedConnection);
        });
}

HandoffListener::~HandoffListener() = default;

void HandoffListener::arrived(std::uint64_t ticket, const kvirlon::FileHandoff::Request& request) {
    // Refused before any signal is emitted, so a closing window receives no paths.
    if (accepting_ && !accepting_()) return server_->answer(ticket, false);
    if (request.viewAt) {
        // A view request passes its two paths on as bytes; only field paths are turned into text.
        emit viewArrived(request.paths[0], request.paths[1], *request.viewAt);
    } else {
        QStringList list;
        for (const std::string& path : request.paths) list << PathString::fromBytes(path);
        emit filesArrived(list);
    }
    server_->answer(ticket, true);
}
