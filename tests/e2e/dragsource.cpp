// A drag source for the end-to-end suite: a small window at a given place on
// the screen which, when the mouse is pressed on it, drags the local files
// named on its command line to wherever the mouse goes, over the X display's
// own drag-and-drop protocol (XDND), as a file manager does.
//
// Usage: kvirlon-dragsource X Y FILE...
//
// It reports on standard output, a line each: "ready" once its window is
// shown and drawn; "dragging" when a drag starts; "action copy" or "action none" (or "other")
// whenever the window under the mouse starts or stops accepting the files (as it answers the drag's
// position messages); "dropped copy" or "dropped none" when the mouse lets
// go, over a target that takes the files or not; "finished" when that target
// has said it is done with the drop (it fetches the files' names from this
// program after the drop, so this program must run until then) or at once
// when the drag was cancelled. It runs until it is ended.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void report(const char* what, Qt::DropAction action) {
    std::printf("%s %s\n", what,
                action == Qt::IgnoreAction ? "none"
                : action == Qt::CopyAction ? "copy"
                                           : "other");
    std::fflush(stdout);
}

}  // namespace

class DragSource : public QWidget {
public:
    explicit DragSource(const QList<QUrl>& urls) : urls_(urls) {
        setWindowTitle(QStringLiteral("kvirlon-dragsource"));
        setFixedSize(96, 64);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::darkCyan);
        if (!drawn_) report("ready");
        drawn_ = true;
    }

    // The drag starts on the press itself: the driver then moves the mouse
    // in steps, and the first step already belongs to the drag.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        auto* data = new QMimeData;
        data->setUrls(urls_);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        report("dragging");
        QObject::connect(drag, &QDrag::actionChanged,
                         [](Qt::DropAction action) { report("action", action); });
        // Qt lets the drag go when the target's last message has come.
        QObject::connect(drag, &QObject::destroyed, [] { report("finished"); });
        report("dropped", drag->exec(Qt::CopyAction));
    }

private:
    QList<QUrl> urls_;
    bool drawn_ = false;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: kvirlon-dragsource X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    DragSource source(urls);
    source.move(std::atoi(argv[1]), std::atoi(argv[2]));
    source.show();
    return app.exec();
}
