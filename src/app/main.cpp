// Start of the windowed program: the application object, the main window and
// the About box (created hidden, shown later from the main window), then the
// event loop until the main window closes.
#include <QApplication>
#include <QStyle>

#include "taboutbox.h"
#include "tform1.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's title. Only the name is set: a display name would be
    // appended to every window caption on this platform.
    QApplication::setApplicationName(QStringLiteral("Kvirlon"));
    // The classic look the windows are laid out for: group box captions in
    // the frame line, 3-D buttons and sunken fields.
    QApplication::setStyle(QStringLiteral("Windows"));

    TForm1 form1;
    TAboutBox aboutBox;
    form1.show();
    return app.exec();
}
