// One QApplication for every widget test in this executable.
#include <gtest/gtest.h>
#include <QApplication>
#include <QSettings>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own state (the file dialog's column widths, side bar, history)
    // neither read from nor written to the user's configuration folder: what
    // other programs or test runs left there would change the dialogs'
    // layout under test, as the program itself keeps it out (toolkitstate.h).
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
