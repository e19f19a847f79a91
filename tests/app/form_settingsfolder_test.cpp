// The settings folder is chosen once at start: when it becomes read-only
// while the window is open, the close reports the designed error naming the
// file there, and the window still closes.
#include <sys/stat.h>

#include "formcontrols.h"
#include "ordinaryuser.h"

#include <QThreadPool>
#include "formfixture.h"
#include "settingsfolder.h"

namespace {

using FormSettingsFolder = FormFixture;

TEST_F(FormSettingsFolder, BecomesReadOnlyBeforeTheCloseReportsItAndStillCloses) {
    const std::string folder = tmp.path().toStdString();
    ::chmod(folder.c_str(), 0755);
    const std::string chosen = kvirlon::SettingsFolder::choose(folder, nullptr, "/nonexistent");
    ASSERT_EQ(chosen, folder + "/");
    // Open to the ordinary user of the close below (the choice is made).
    ::chmod(folder.c_str(), 0777);
    FormSetup s = setup();
    s.settingsFolder = chosen;
    form = std::make_unique<TForm1>(s);
    form->show();
    controls(*form).ComboBox1->setEditText(QStringLiteral("/a"));
    ::chmod(folder.c_str(), 0555);

    // Painting hands work to Qt's thread pool, whose threads a forked child
    // would not have: let them end here, so that the child starts its own.
    QThreadPool::globalInstance()->waitForDone();
    // As an ordinary user, for whom the folder's mode counts.
    const std::string outcome = kvirlon::test::runInChild([&]() -> std::string {
        form->close();
        // Every file is tried; each failure has its line and its cause.
        const QString f = QString::fromStdString(chosen);
        const QStringList expected = {QStringLiteral("report:Unable to write to ") + f +
                                      QStringLiteral("lurven.ini (нет доступа).\nCannot create "
                                                     "file ") +
                                      f +
                                      QStringLiteral("Files1.ini (нет доступа).\nCannot create "
                                                     "file ") +
                                      f + QStringLiteral("Files2.ini (нет доступа)")};
        if (boxes.events != expected) return "boxes: " + boxes.events.join('|').toStdString();
        if (form->isVisible()) return "the window stayed open";
        return "";
    });
    EXPECT_EQ(outcome, "");
    ::chmod(folder.c_str(), 0700);
    EXPECT_FALSE(read("lurven.ini"));
}

}  // namespace
