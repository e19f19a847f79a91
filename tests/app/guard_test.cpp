// The application object's guard: an exception thrown by an event handler
// becomes the error report, and the event loop goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <stdexcept>

#include "testapp.h"

namespace {

class Thrower : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        throw std::runtime_error("Cannot open file /x/Files1.ini");
    }
};

}  // namespace

TEST(Guard, ExceptionFromAHandlerBecomesTheErrorReportAndTheLoopGoesOn) {
    appBoxes().events.clear();
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));

    // Both events are handled by the running loop, which then still serves a timer.
    bool timerRan = false;
    QTimer::singleShot(50, [&] {
        timerRan = true;
        QCoreApplication::exit(7);
    });
    EXPECT_EQ(QCoreApplication::exec(), 7);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(thrower.handled, 2);
    EXPECT_EQ(appBoxes().events,
              QStringList({QStringLiteral("report:Cannot open file /x/Files1.ini."),
                           QStringLiteral("report:Cannot open file /x/Files1.ini.")}));
}
