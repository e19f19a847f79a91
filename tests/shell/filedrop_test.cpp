// What the window makes of a drag, decided from the drag's data and offered
// actions alone: only local files that are not folders, one on a path field
// or two anywhere, and only where the source lets them be copied.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include "filedrop.h"
#include "rowname.h"

namespace {

using Kind = FileDrop::Decision::Kind;
using kvirlon::test::PrintTo;

// A folder holding the files a.bin and b.bin and the folder sub.
class DropFolder {
public:
    // Each file is created empty by opening it for writing, and QFile closes it when it goes out
    // of scope. EXPECT_TRUE records a failure but lets the rest of the setup run.
    DropFolder() {
        for (const char* name : {"a.bin", "b.bin"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Gives the Folder and FileAndFolder cases a real folder to drag.
        EXPECT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Builds a local file URL for an absolute path inside the temporary folder. That URL is the
    // form decide accepts.
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

private:
    // Removes the folder and its contents when the DropFolder is destroyed, so paths and URLs are
    // only valid while it lives.
    QTemporaryDir dir;
};

struct DropDecisionCase {
    const char* name;
    // Fills the drag's data from the case's own fresh folder, so each case sees real files.
    std::function<void(QMimeData&, const DropFolder&)> offer;
    Qt::DropActions offered;
    bool onPathField;
    Kind kind;
    // Names in the order decide must return them. They are ignored for Refuse, where the result
    // must be empty.
    std::vector<const char*> paths;  // names in the folder
};

class DropDecision : public ::testing::TestWithParam<DropDecisionCase> {};

TEST_P(DropDecision, FromTheDragsDataAlone) {
    const DropDecisionCase& c = GetParam();
    // Made anew for each case, so no case depends on files another case left behind.
    const DropFolder folder;
    QMimeData data;
    c.offer(data, folder);
    const FileDrop::Decision got = FileDrop::decide(&data, c.offered, c.onPathField);
    EXPECT_EQ(got.kind, c.kind);
    QStringList want;
    for (const char* name : c.paths) want << folder.path(name);
    // A refusal must come with no paths at all, whatever the case lists.
    EXPECT_EQ(got.paths, c.kind == Kind::Refuse ? QStringList() : want);
}

using F = const DropFolder&;
void urls(QMimeData& d, const QList<QUrl>& list) {
    d.setUrls(list);
}
// A source that also offers a move still counts as a copy, but kMove alone is refused.
constexpr Qt::DropActions kCopy = Qt::CopyAction;
constexpr Qt::DropActions kCopyOrMove = Qt::CopyAction | Qt::MoveAction;
constexpr Qt::DropActions kMove = Qt::MoveAction;

// A single file is accepted only on a path field, and two files are accepted anywhere. Three files
// are refused, even when one of them repeats. Any web address, remote file URL or folder in the
// list refuses the whole drop, and text without URLs is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropDecision,
    ::testing::Values(
        DropDecisionCase{"OneFileOnAField",
                         [](QMimeData& d, F f) { urls(d, {f.url("a.bin")}); },
                         kCopy,
                         true,
                         Kind::FillField,
                         {"a.bin"}},
        DropDecisionCase{"OneFileOfferedForMoveIsCopied",
                         [](QMimeData& d, F f) { urls(d, {f.url("a.bin")}); },
                         kCopyOrMove,
                         true,
                         Kind::FillField,
                         {"a.bin"}},
        DropDecisionCase{"TwoFilesAnywhere",
                         [](QMimeData& d, F f) {
                             // Expects b.bin before a.bin, so decide must keep the drag's order
                             // rather than sort.
                             urls(d, {f.url("b.bin"), f.url("a.bin")});
                         },
                         kCopy,
                         false,
                         Kind::FillFiles,
                         {"b.bin", "a.bin"}},
        DropDecisionCase{"TwoFilesOnAField",
                         [](QMimeData& d, F f) {
                             urls(d, {f.url("a.bin"), f.url("b.bin")});
                         },
                         kCopy,
                         true,
                         Kind::FillFiles,
                         {"a.bin", "b.bin"}},
        DropDecisionCase{"FilesWithTheirTextAsAFileManagerGivesThem",
                         [](QMimeData& d, F f) {
                             urls(d, {f.url("a.bin")});
                             // A plain-text copy of the path next to the URL does not change the
                             // decision.
                             d.setText(f.path("a.bin"));
                         },
                         kCopy,
                         true,
                         Kind::FillField,
                         {"a.bin"}},
        DropDecisionCase{"OneFileBesideTheFields",
                         [](QMimeData& d, F f) { urls(d, {f.url("a.bin")}); },
                         kCopy,
                         false,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"ThreeFiles",
                         [](QMimeData& d, F f) {
                             // The duplicate a.bin still counts as a third entry.
                             urls(d, {f.url("a.bin"), f.url("b.bin"), f.url("a.bin")});
                         },
                         kCopy,
                         false,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"MoveOnly",
                         [](QMimeData& d, F f) { urls(d, {f.url("a.bin")}); },
                         kMove,
                         true,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"Text",
                         [](QMimeData& d, F f) { d.setText(f.path("a.bin")); },
                         kCopy,
                         true,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"WebAddress",
                         [](QMimeData& d, F) { urls(d, {QUrl("http://example.com/evil.bin")}); },
                         kCopy,
                         true,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"FileAndWebAddress",
                         [](QMimeData& d, F f) {
                             // One non-file URL spoils an otherwise acceptable pair.
                             urls(d, {f.url("a.bin"), QUrl("https://example.com/b.bin")});
                         },
                         kCopy,
                         false,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"FileOfAnotherHost",
                         [](QMimeData& d, F) { urls(d, {QUrl("file://server/share/a.bin")}); },
                         kCopy,
                         true,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"Folder",
                         [](QMimeData& d, F f) { urls(d, {f.url("sub")}); },
                         kCopy,
                         true,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"FileAndFolder",
                         [](QMimeData& d, F f) {
                             urls(d, {f.url("a.bin"), f.url("sub")});
                         },
                         kCopy,
                         false,
                         Kind::Refuse,
                         {}},
        DropDecisionCase{"Nothing", [](QMimeData&, F) {}, kCopy, true, Kind::Refuse, {}}),
    kvirlon::test::RowName());

}  // namespace
