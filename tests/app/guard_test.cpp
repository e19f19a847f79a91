// The application object's guard: whatever an event handler or a slot
// throws becomes the error report, and the event loop goes on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>
#include <stdexcept>

#include "rowname.h"
#include "testapp.h"

namespace {

// A thrown type not derived from std::exception; the guard reports such throws as "Unknown
// error.".
struct NotAStdException {
    int code;
};

struct GuardCase {
    const char* name;
    // Must throw; the guard's catching of that throw is what is tested.
    std::function<void()> fail;  // throws
    const char* report;          // the error report's text as shown
    friend void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }
};

// Handles only QEvent::User, counting it before calling fail_; every other event type goes to
// QObject::event.
class Thrower : public QObject {
public:
    explicit Thrower(std::function<void()> fail) : fail_(std::move(fail)) {}
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++handled;
        // fail_ throws, so `return true` is never reached; the throw leaves event() and is caught
        // by the application's guard.
        fail_();
        return true;
    }

private:
    std::function<void()> fail_;
};

class Guard : public ::testing::TestWithParam<GuardCase> {
protected:
    // appBoxes() is shared by every test in the executable, so each test starts from an empty
    // record.
    void SetUp() override { appBoxes().events.clear(); }

    // Runs the event loop until a timer ends it; true when it got there.
    static bool loopGoesOn() {
        bool timerRan = false;
        QTimer::singleShot(50, [&] {
            timerRan = true;
            // Exit code 7 tells this timer's exit apart from any other end of the loop.
            QCoreApplication::exit(7);
        });
        return QCoreApplication::exec() == 7 && timerRan;
    }
};

TEST_P(Guard, ThrowFromAnEventHandlerBecomesTheErrorReport) {
    Thrower thrower(GetParam().fail);
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Two events: the second must still be handled after the first one threw.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));

    EXPECT_TRUE(loopGoesOn());
    EXPECT_EQ(thrower.handled, 2);
    const QString report = QStringLiteral("report:") + QString::fromUtf8(GetParam().report);
    // Each throw gives its own report, so two events give the same text twice.
    EXPECT_EQ(appBoxes().events, QStringList({report, report}));
}

TEST_P(Guard, ThrowFromASlotBecomesTheErrorReport) {
    QTimer timer;
    timer.setSingleShot(true);
    int calls = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++calls;
        GetParam().fail();
    });
    // A 0 ms single-shot timer fires once the loop started by loopGoesOn runs.
    timer.start(0);

    EXPECT_TRUE(loopGoesOn());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(appBoxes().events,
              QStringList(QStringLiteral("report:") + QString::fromUtf8(GetParam().report)));
}

// A runtime_error's message gets a full stop added, "Done." keeps its own, and both non-standard
// throws give the same fixed text.
INSTANTIATE_TEST_SUITE_P(
    Thrown, Guard,
    ::testing::Values(
        GuardCase{"StdException",
                  [] { throw std::runtime_error("Cannot open file /x/Files1.ini"); },
                  "Cannot open file /x/Files1.ini."},
        GuardCase{"StdExceptionEndingInFullStop", [] { throw std::logic_error("Done."); }, "Done."},
        GuardCase{"NonStandardException", [] { throw NotAStdException{3}; }, "Unknown error."},
        GuardCase{"Integer", [] { throw 42; }, "Unknown error."}),
    kvirlon::test::RowName());

}  // namespace
