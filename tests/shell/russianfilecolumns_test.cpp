// The file dialogs' size and date columns in Russian whatever the locale.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "filedialogs.h"
#include "plainfileicons.h"
#include "qttranslations.h"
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

// Both dialogs on a folder whose entries are wider than the column titles
// (a long type name, a size in gigabytes, a date) under Qt's Russian texts:
// once the list has filled, every column is at least as wide as its title and
// what it shows, all of them fit the list without scrolling, and the places
// bar is as wide as its longest place name.
class DialogFits : public ::testing::TestWithParam<QFileDialog::AcceptMode> {};

TEST_P(DialogFits, EveryColumnAndThePlacesBar) {
    const std::unique_ptr<QTranslator> russian = loadQtRussian();
    if (russian) QCoreApplication::installTranslator(russian.get());
    struct Uninstall {
        QTranslator* translator;
        ~Uninstall() {
            if (translator) QCoreApplication::removeTranslator(translator);
        }
    } uninstall{russian.get()};

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Папка")));
    QFile small(dir.filePath(QStringLiteral("a.bin")));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(QByteArray(1023, 'x'));
    small.close();
    QFile large(dir.filePath(QStringLiteral("archive.backup")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    ASSERT_TRUE(large.resize(5'000'000'000));  // sparse: "4,7 ГБ"
    large.close();

    PlainFileIcons icons;
    const std::unique_ptr<QFileDialog> dialog =
        makeFileDialog(nullptr, "OD1", QStringLiteral("Открыть файл для сравнения"), GetParam(),
                       {QStringLiteral("Все файлы (*)")}, dir.path(), icons);
    dialog->setViewMode(QFileDialog::Detail);
    auto* files = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !loaded.isEmpty() && view->model()->rowCount(view->rootIndex()) == 3; }));
    QTest::qWait(50);  // the last layout and the places bar's share

    QHeaderView* header = view->header();
    const auto* list = static_cast<const QAbstractItemView*>(view);
    for (int column = 1; column < header->count(); ++column) {
        SCOPED_TRACE(view->model()->headerData(column, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(header->sectionSize(column), list->sizeHintForColumn(column));
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
    }
    EXPECT_LE(header->length(), view->viewport()->width()) << "the list scrolls sideways";
    auto* places = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0));
}

INSTANTIATE_TEST_SUITE_P(Modes, DialogFits,
                         ::testing::Values(QFileDialog::AcceptOpen, QFileDialog::AcceptSave),
                         [](const ::testing::TestParamInfo<QFileDialog::AcceptMode>& info) {
                             return std::string(info.param == QFileDialog::AcceptOpen ? "Open"
                                                                                      : "Save");
                         });

}  // namespace
