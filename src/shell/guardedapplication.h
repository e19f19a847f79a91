#pragma once
// The application object of the program: a QApplication that never lets a
// C++ exception out of an event handler (slots included, since signals
// reach them from a handler). An exception escaping a handler ends that
// handler; the error report shows its what() text (UTF-8) for a
// std::exception, "Unknown error" for anything else thrown, and the event
// loop goes on.

#include <QApplication>

class MessageBoxes;

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    // boxes shows the error report; it must outlive the application.
    GuardedApplication(int& argc, char** argv, MessageBoxes& boxes);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    MessageBoxes& boxes_;
};
