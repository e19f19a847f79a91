// The file dialogs' size and date columns in Russian whatever the locale.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "filedialogs.h"
#include "plainfileicons.h"
#include "rowname.h"
#include "russianfilecolumns.h"

namespace {

struct SizeCase {
    const char* name;
    qint64 bytes;
    const char* shown;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class RussianSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RussianSize, InRussianUnitsWithADecimalComma) {
    EXPECT_EQ(RussianFileColumns::size(GetParam().bytes).toStdString(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RussianSize,
                         ::testing::Values(SizeCase{"Empty", 0, "0 байт"},
                                           SizeCase{"LargestInBytes", 1023, "1023 байт"},
                                           SizeCase{"OneAndAHalfKibibytes", 1536, "1,5 кБ"},
                                           SizeCase{"Megabytes", 20000000, "19,1 МБ"},
                                           SizeCase{"Gigabytes", 5000000000, "4,7 ГБ"}),
                         kvirlon::test::RowName());

// A real dialog on a folder with one file: its list shows that file's size
// and date in the Russian forms, whatever locale the tests run under.
TEST(RussianFileColumns, TheDialogsListShowsThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    file.close();
    // Set once the writing is over (closing would stamp it again).
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2000, 12, 28), QTime(23, 58)),
                                 QFileDevice::FileModificationTime));
    file.close();

    PlainFileIcons icons;
    const std::unique_ptr<QFileDialog> dialog =
        makeFileDialog(nullptr, "OD1", QStringLiteral("x"), QFileDialog::AcceptOpen,
                       {QStringLiteral("Все файлы (*)")}, dir.path(), icons);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    const QAbstractItemModel* model = view->model();
    QModelIndex row;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QModelIndex name = model->index(r, 0, view->rootIndex());
            if (name.data().toString() == QStringLiteral("a.bin") &&
                !model->index(r, RussianFileColumns::kDateColumn, view->rootIndex())
                     .data()
                     .toString()
                     .isEmpty()) {
                row = name;
                return true;
            }
        }
        return false;
    }));
    const auto cell = [&](int column) {
        return model->index(row.row(), column, view->rootIndex()).data().toString().toStdString();
    };
    EXPECT_EQ(cell(RussianFileColumns::kSizeColumn), "1,5 кБ");
    EXPECT_EQ(cell(2), "Файл BIN");
    EXPECT_EQ(cell(RussianFileColumns::kDateColumn), "28.12.2000 23:58");
}

}  // namespace
