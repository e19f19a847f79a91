#pragma once
// The running instance's ear for a second start: serves the handoff socket
// (filehandoff.h) on the server's own thread (handoffserver.h), so that no
// client can hold up the event loop, and announces each accepted message
// (paths for the fields, or a viewer request) on the thread this object
// lives in.

#include <QObject>
#include <QStringList>

#include <memory>
#include <string>

namespace kvirlon {
class FileHandoff;
class HandoffServer;
}  // namespace kvirlon

class HandoffListener : public QObject {
    Q_OBJECT

public:
    // handoff must be listening and outlive this object.
    explicit HandoffListener(const kvirlon::FileHandoff& handoff, QObject* parent = nullptr);
    ~HandoffListener() override;  // stops serving

signals:
    // The paths (1 to 3, absolute) that a second start of our user sent.
    void filesArrived(const QStringList& paths);
    // A second start's `--view PATH1 PATH2 OFFSET` (paths as bytes).
    void viewArrived(const std::string& path1, const std::string& path2, qulonglong offset);

private:
    std::unique_ptr<kvirlon::HandoffServer> server_;
};
