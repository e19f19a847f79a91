// Qt's own texts in Russian once start-up's translator is installed. The
// catalogue must be there (Debian package qt6-translations-l10n): a missing
// one fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "qttranslations.h"

// Loads the Russian Qt catalogue, installs it for the whole application and checks that texts Qt
// itself supplies come out in Russian: the Yes, No and Cancel buttons of a question box, and the
// Cancel and Open buttons and the look-in label of a file dialog. The dialog is switched to Qt's
// own widgets so that findChild can reach its button box. The translator is then removed, and a
// fresh box showing Cancel in English proves that the installed translator made the difference.
// The unique_ptr keeps the translator alive until after that removal.
TEST(QtRussian, StandardButtonsAndFileDialogsSpeakRussian) {
    const std::unique_ptr<QTranslator> russian = loadQtRussian();
    ASSERT_NE(russian, nullptr) << "qtbase_ru.qm is missing (package qt6-translations-l10n)";
    ASSERT_TRUE(QApplication::installTranslator(russian.get()));

    QMessageBox box(QMessageBox::Question, QStringLiteral("Kvirlon"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Да"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QStringLiteral("&Нет"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));

    QFileDialog open(nullptr, QStringLiteral("t"));
    open.setAcceptMode(QFileDialog::AcceptOpen);
    open.setOption(QFileDialog::DontUseNativeDialog);
    auto* buttons = open.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), QStringLiteral("&Открыть"));
    EXPECT_EQ(open.labelText(QFileDialog::LookIn), QStringLiteral("Перейти к:"));

    QApplication::removeTranslator(russian.get());
    QMessageBox english(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
    EXPECT_EQ(english.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
}
