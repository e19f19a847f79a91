// Qt's own state (the file dialog's visited folders, side bar and columns)
// stays out of the user's configuration folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "toolkitstate.h"

TEST(ToolkitState, AFileDialogWritesNothingInTheUsersConfigurationFolder) {
    keepToolkitStateOutOfUserFolders();
    {
        // Destroyed, the dialog saves its state through Qt's settings.
        QFileDialog dialog(nullptr, QStringLiteral("x"), QDir::tempPath());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(QDir::rootPath());
    }
    const QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_FALSE(qt.fileName().startsWith(config + QLatin1Char('/')))
        << qt.fileName().toStdString();
    EXPECT_FALSE(QFileInfo::exists(qt.fileName())) << qt.fileName().toStdString();
    EXPECT_TRUE(qt.childGroups().isEmpty()) << "state read back from somewhere";
}
