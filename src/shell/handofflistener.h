#pragma once
// The running instance's ear for a second start: serves the handoff socket
// (filehandoff.h) on the server's own thread (handoffserver.h), so that no
// client can hold up the event loop, and announces each accepted message
// (paths for the fields, or a viewer request) on the thread this object
// lives in. The second start hears "taken" only once the signal has been
// delivered there; while accepting() says no (the window is closing), or
// once this object is gone, it hears "refused".

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "filehandoff.h"

namespace kvirlon {
class HandoffServer;
}  // namespace kvirlon

class HandoffListener : public QObject {
    Q_OBJECT

public:
    // handoff must be listening and outlive this object.
    explicit HandoffListener(const kvirlon::FileHandoff& handoff, QObject* parent = nullptr);
    ~HandoffListener() override;  // stops serving

    // Asked on this object's thread as each request arrives; unset: always.
    void setAccepting(std::function<bool()> accepting) { accepting_ = std::move(accepting); }

signals:
    // The paths (1 to 3, absolute) that a second start of our user sent.
    void filesArrived(const QStringList& paths);
    // A second start's `--view PATH1 PATH2 OFFSET` (paths as bytes).
    void viewArrived(const std::string& path1, const std::string& path2, qulonglong offset);

private:
    void arrived(std::uint64_t ticket, const kvirlon::FileHandoff::Request& request);

    std::function<bool()> accepting_;
    std::unique_ptr<kvirlon::HandoffServer> server_;
};
