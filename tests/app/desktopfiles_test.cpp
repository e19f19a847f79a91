// Paths from the desktop: files dropped on the window and its path fields,
// paths given on the command line (after the settings are loaded), and paths
// handed over by a second start through the instance's socket.
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>

#include "atomicreplace.h"
#include "filedrop.h"
#include "filehandoff.h"
#include "formcontrols.h"
#include "formfixture.h"
#include "handoffclients.h"
#include "handofflistener.h"
#include "pathstring.h"
#include "rowname.h"

using kvirlon::test::PrintTo;

namespace {

struct DropCase {
    const char* name;
    const char* target;  // object name of the widget under the mouse
    QStringList files;   // local files; "http:" marks a web address
    bool accepted;
    QStringList fields;  // ComboBox1, ComboBox2, Edit1 afterwards; "" or none: unchanged
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class FormDrop : public FormFixture, public ::testing::WithParamInterface<DropCase> {
protected:
    QWidget* target() {
        const QString name = QString::fromLatin1(GetParam().target);
        if (name == QLatin1String("Form1")) return form.get();
        auto* w = form->findChild<QWidget*>(name);
        if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
        return w;
    }
    QStringList fieldTexts() const {
        return {controls(*form).ComboBox1->currentText(), controls(*form).ComboBox2->currentText(),
                controls(*form).Edit1->text()};
    }
};

}  // namespace

// The drag as the window system delivers it: enter, move, drop.
TEST_P(FormDrop, FillsTheFieldsItNames) {
    open();
    write("a.bin", "aaaa");
    write("b.bin", "abab");
    fields(path("old1"), path("old2"), path("old.txt"));
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : GetParam().files)
        urls << (f.startsWith("http:") ? QUrl(f) : QUrl::fromLocalFile(f));
    data.setUrls(urls);
    QWidget* w = target();
    ASSERT_NE(w, nullptr);
    const QPointF at(w->width() / 2, w->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w, &enter);
    EXPECT_EQ(enter.isAccepted(), GetParam().accepted);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(w, &drop);
    const QStringList old = {QString::fromStdString(path("old1")),
                             QString::fromStdString(path("old2")),
                             QString::fromStdString(path("old.txt"))};
    QStringList expected = old;
    for (int i = 0; i < GetParam().fields.size(); ++i)
        if (!GetParam().fields[i].isEmpty()) expected[i] = GetParam().fields[i];
    EXPECT_EQ(fieldTexts(), expected);
    EXPECT_TRUE(boxes.events.isEmpty()) << "a drop starts no run";
    EXPECT_EQ(controls(*form).Memo1->lineCount(), 0);
    EXPECT_FALSE(read("old.txt").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    DesktopFiles, FormDrop,
    ::testing::Values(
        DropCase{"OneOnFile1", "ComboBox1", {"/d/x.bin"}, true, {"/d/x.bin", "", ""}},
        DropCase{"OneOnFile2", "ComboBox2", {"/d/x.bin"}, true, {"", "/d/x.bin", ""}},
        DropCase{"OneOnResult", "Edit1", {"/d/r.txt"}, true, {"", "", "/d/r.txt"}},
        DropCase{"TwoOnTheWindow", "Memo1", {"/d/1", "/d/2"}, true, {"/d/1", "/d/2", ""}},
        DropCase{"TwoOnTheResultField", "Edit1", {"/d/1", "/d/2"}, true, {"/d/1", "/d/2", ""}},
        DropCase{"OneBesideTheFields", "Form1", {"/d/x.bin"}, false, {}},
        DropCase{"Three", "ComboBox1", {"/d/1", "/d/2", "/d/3"}, false, {}},
        DropCase{"WebAddress", "ComboBox1", {"http://example.org/a.bin"}, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Dragged text is refused by every path field, over its editor as beside
// it, and never lands in the path; a file offered for moving is taken as a
// copy, so the source keeps it.
TEST_F(FormFixture, PathFieldsRefuseTextAndTakeFilesAsCopies) {
    open();
    fields(path("old1"), path("old2"), path("old.txt"));
    QMimeData text;
    text.setText(QStringLiteral("http://example.com/evil.bin"));
    for (QWidget* w : {static_cast<QWidget*>(controls(*form).ComboBox1->lineEdit()),
                       static_cast<QWidget*>(controls(*form).ComboBox2),
                       static_cast<QWidget*>(controls(*form).Edit1)}) {
        const QPoint at(w->width() / 2, w->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(w, &enter);
        EXPECT_FALSE(enter.isAccepted()) << w->objectName().toStdString();
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, {});
        QApplication::sendEvent(w, &drop);
    }
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QString::fromStdString(path("old1")));
    EXPECT_EQ(controls(*form).ComboBox2->currentText(), QString::fromStdString(path("old2")));
    EXPECT_EQ(controls(*form).Edit1->text(), QString::fromStdString(path("old.txt")));

    write("a.bin", "a");
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString(path("a.bin")))});
    QLineEdit* editor = controls(*form).ComboBox1->lineEdit();
    const QPoint at(editor->width() / 2, editor->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, {});
    enter.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(editor, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &file, Qt::LeftButton, {});
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(editor, &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QString::fromStdString(path("a.bin")));
}

TEST_F(FormFixture, CommandLinePathsReplaceTheLoadedOnesAndKeepTheRest) {
    write("lurven.ini", "[FILES]\r\nFile1=/saved/1\r\nFile2=/saved/2\r\nFileRes=/saved/r.txt\r\n");
    write("Files1.ini", "/h/1\r\n");
    open();
    form->takeFiles({QStringLiteral("/cmd/missing.bin")});
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QStringLiteral("/cmd/missing.bin"));
    EXPECT_EQ(controls(*form).ComboBox2->currentText(), QStringLiteral("/saved/2"));
    EXPECT_EQ(controls(*form).Edit1->text(), QStringLiteral("/saved/r.txt"));
    EXPECT_EQ(controls(*form).ComboBox1->count(), 1) << "the list is not changed";
    form->takeFiles({"/c/1", "/c/2", "/c/r.txt"});
    EXPECT_EQ(controls(*form).ComboBox2->currentText(), QStringLiteral("/c/2"));
    EXPECT_EQ(controls(*form).Edit1->text(), QStringLiteral("/c/r.txt"));
    EXPECT_TRUE(boxes.events.isEmpty());
}

TEST_F(FormFixture, ASecondStartsPathsReachTheWindowThroughTheSocket) {
    open();
    kvirlon::FileHandoff handoff(tmp.path().toStdString());
    ASSERT_TRUE(handoff.listen());
    HandoffListener listener(handoff);
    QObject::connect(&listener, &HandoffListener::filesArrived, form.get(),
                     &TForm1::takeFilesToFront);
    const std::string folder = tmp.path().toStdString();
    auto sent = std::async(std::launch::async, [&] {
        return kvirlon::FileHandoff::send(folder, {"/n/1.bin", "/n/2.bin"});
    });
    QTRY_COMPARE_WITH_TIMEOUT(controls(*form).ComboBox2->currentText(), QStringLiteral("/n/2.bin"),
                              10000);
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QStringLiteral("/n/1.bin"));
    EXPECT_EQ(sent.get(), kvirlon::FileHandoff::Answer::Taken);
    EXPECT_TRUE(boxes.events.isEmpty()) << "the paths start no run";
}

// A second start that arrives while the window saves at its close is
// refused, not acknowledged and dropped: the window takes nothing once the
// close is granted, and what is still waiting when the listener goes (the
// program ending) is refused too.
TEST_F(FormFixture, ASecondStartDuringTheCloseIsRefusedNotLost) {
    open();
    const std::string folder = tmp.path().toStdString();
    kvirlon::FileHandoff handoff(folder);
    ASSERT_TRUE(handoff.listen());
    auto listener = std::make_unique<HandoffListener>(handoff);
    listener->setAccepting([this] { return form->takesRequests(); });
    QObject::connect(listener.get(), &HandoffListener::filesArrived, form.get(),
                     &TForm1::takeFilesToFront);
    std::future<kvirlon::FileHandoff::Answer> sent;
    // The save at the close: the second start sends at its first step.
    kvirlon::AtomicReplace::setFaultHook([&](kvirlon::AtomicReplace::Step, const std::string&) {
        if (!sent.valid())
            sent = std::async(std::launch::async,
                              [&] { return kvirlon::FileHandoff::send(folder, {"/late/1.bin"}); });
        return 0;
    });
    closeWindow();
    kvirlon::AtomicReplace::setFaultHook(nullptr);
    ASSERT_TRUE(sent.valid()) << "the close saved nothing";
    EXPECT_FALSE(form->isVisible());
    // The window's events go on being handled (a timer wakes the loop) until
    // the second start has its answer, whatever the moment it arrived.
    QTimer wake;
    wake.start(10);
    while (sent.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_EQ(sent.get(), kvirlon::FileHandoff::Answer::Refused);
    EXPECT_NE(controls(*form).ComboBox1->currentText(), QStringLiteral("/late/1.bin"));
}

// A second `kvirlon --view` arrives as a viewer request with its paths as
// bytes and its offset, not as paths for the fields.
TEST_F(FormFixture, ASecondStartsViewerRequestArrivesThroughTheSocket) {
    open();
    kvirlon::FileHandoff handoff(tmp.path().toStdString());
    ASSERT_TRUE(handoff.listen());
    HandoffListener listener(handoff);
    QSignalSpy views(&listener, &HandoffListener::viewArrived);
    QSignalSpy files(&listener, &HandoffListener::filesArrived);
    const std::string folder = tmp.path().toStdString();
    auto sent = std::async(std::launch::async, [&] {
        return kvirlon::FileHandoff::sendView(folder, "/v/\xe0.bin", "/v/2.bin", 5368709121);
    });
    QTRY_COMPARE_WITH_TIMEOUT(views.count(), 1, 10000);
    EXPECT_EQ(views[0][0].value<std::string>(), "/v/\xe0.bin");
    EXPECT_EQ(views[0][1].value<std::string>(), "/v/2.bin");
    EXPECT_EQ(views[0][2].toULongLong(), 5368709121u);
    EXPECT_EQ(sent.get(), kvirlon::FileHandoff::Answer::Taken);
    EXPECT_EQ(files.count(), 0);
}

// Fifty clients that misbehave in every way at once (silent, trickling,
// oversized) while a real second start hands its paths over: the window
// takes the real paths and its event loop keeps turning. Serving one of
// them on the window's thread would hold the loop for a second or more;
// the bound leaves wide room for a loaded machine (the figure is printed).
TEST_F(FormFixture, MisbehavingClientsNeitherStallTheWindowNorKeepASecondStartOut) {
    open();
    const std::string folder = tmp.path().toStdString();
    kvirlon::FileHandoff handoff(folder);
    ASSERT_TRUE(handoff.listen());
    HandoffListener listener(handoff);
    QObject::connect(&listener, &HandoffListener::filesArrived, form.get(),
                     &TForm1::takeFilesToFront);

    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    qint64 largestGap = 0;
    // On a busy machine a gap is mostly waiting for a processor: the CPU time
    // the window's thread used in its busiest stretch shows its own work.
    const auto threadCpuUs = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    };
    qint64 lastCpu = threadCpuUs();
    qint64 busiestUs = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 cpu = threadCpuUs();
        largestGap = std::max(largestGap, now - last);
        busiestUs = std::max(busiestUs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    });
    ticks.start(5);

    kvirlon::test::HandoffClients crowd(folder + "/handoff.sock",
                                        kvirlon::test::HandoffClients::Kind::Mixed, 50,
                                        kvirlon::FileHandoff::kMaxMessage + 4096);
    auto sent = std::async(std::launch::async, [&] {
        return kvirlon::FileHandoff::send(folder, {"/real/1.bin", "/real/2.bin"}, 3000);
    });
    auto outcome = std::async(std::launch::async, [&] { return crowd.wait(); });
    // A plain event loop until the crowd is done: QTRY_* would sleep 10 ms
    // between its turns and so add to every gap it measures.
    QEventLoop loop;
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready ||
            clock.elapsed() > 20000)
            loop.quit();
    });
    done.start(5);
    loop.exec();
    ticks.stop();
    ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(sent.get(), kvirlon::FileHandoff::Answer::Taken)
        << "the real second start was kept out";
    EXPECT_EQ(controls(*form).ComboBox1->currentText(), QStringLiteral("/real/1.bin"));
    EXPECT_EQ(controls(*form).ComboBox2->currentText(), QStringLiteral("/real/2.bin"));
    const kvirlon::test::HandoffClients::Outcome crowdSaw = outcome.get();
    EXPECT_EQ(crowdSaw.dropped, 50u);
    EXPECT_EQ(crowdSaw.acknowledged, 0u);
    std::cout << "largest event-loop gap with 50 misbehaving clients: " << largestGap
              << " ms; the window's thread busy at most " << busiestUs / 1000.0
              << " ms between two turns\n";
    EXPECT_LT(largestGap, 250);
}

namespace {

using kvirlon::test::PrintTo;

// A file name whose bytes are not UTF-8 (0xFF, and the 1251 letters of
// «файл»), arriving by each way a path enters the window.
struct ByteNameCase {
    const char* name;
    void (*enter)(FormFixture& f, const std::string& one, const std::string& two);
};

class FormByteNames : public FormFixture, public ::testing::WithParamInterface<ByteNameCase> {
public:
    using FormFixture::click;
    using FormFixture::dialog;
    using FormFixture::form;
};

}  // namespace

TEST_P(FormByteNames, AreOpenedWithTheirBytesShownReadablyAndSavedWithoutLoss) {
    const std::string one = path("\xFF.bin"), two = path("\xF4\xE0\xE9\xEB 2.bin");
    write("\xFF.bin", "abcd");
    write("\xF4\xE0\xE9\xEB 2.bin", "abXd");
    open();
    fields("", "", path("report.txt"));
    GetParam().enter(*this, one, two);
    EXPECT_EQ(PathString::toBytes(controls(*form).ComboBox1->currentText()), one);
    EXPECT_EQ(PathString::toBytes(controls(*form).ComboBox2->currentText()), two);
    EXPECT_TRUE(controls(*form).ComboBox1->currentText().endsWith(QString(QChar(0xDCFF)) + ".bin"))
        << "the name around the odd byte reads as it is";
    click(controls(*form).BitBtn4);
    waitForRunEnd();
    EXPECT_TRUE(boxes.events.contains(
        QStringLiteral("plain:Проснись! Готово ...\nРазличается 1 байт из 4.")))
        << "both files were found and compared: " << boxes.events.join(' ').toStdString();
    EXPECT_FALSE(boxes.events.join(' ').contains(QStringLiteral("error:")));
    const std::optional<std::string> report = read("report.txt");
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("     2|"), std::string::npos) << *report;

    closeWindow();
    form.reset();
    open();
    EXPECT_EQ(PathString::toBytes(controls(*form).ComboBox1->currentText()), one)
        << "saved without loss";
    EXPECT_EQ(PathString::toBytes(controls(*form).ComboBox2->currentText()), two);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopFiles, FormByteNames,
    ::testing::Values(
        ByteNameCase{"CommandLineOrHandOver",
                     [](FormFixture& f, const std::string& one, const std::string& two) {
                         static_cast<FormByteNames&>(f).form->takeFiles(
                             {PathString::fromBytes(one), PathString::fromBytes(two)});
                     }},
        ByteNameCase{
            "Drop",
            [](FormFixture& f, const std::string& one, const std::string& two) {
                auto& form = static_cast<FormByteNames&>(f).form;
                QMimeData data;
                data.setUrls(
                    {QUrl::fromEncoded("file://" +
                                       QByteArray::fromStdString(one).toPercentEncoding("/")),
                     QUrl::fromEncoded("file://" +
                                       QByteArray::fromStdString(two).toPercentEncoding("/"))});
                QWidget* w = controls(*form).Memo1;
                const QPoint at(w->width() / 2, w->height() / 2);
                QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(w, &enter);
                QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(w, &drop);
            }},
        ByteNameCase{"Dialog",
                     [](FormFixture& f, const std::string& one, const std::string& two) {
                         auto& fixture = static_cast<FormByteNames&>(f);
                         // As Qt's dialog gives a name: decoded with the locale.
                         fixture.dialog = [&](QFileDialog&) -> std::optional<QString> {
                             return QFile::decodeName(QByteArray::fromStdString(one));
                         };
                         FormByteNames::click(controls(*fixture.form).BitBtn1);
                         fixture.dialog = [&](QFileDialog&) -> std::optional<QString> {
                             return QFile::decodeName(QByteArray::fromStdString(two));
                         };
                         FormByteNames::click(controls(*fixture.form).BitBtn2);
                     }}),
    kvirlon::test::RowName());
