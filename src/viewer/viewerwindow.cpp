#include "viewerwindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include "differenceview.h"
#include "hexrow.h"
#include "ioerror.h"
#include "pathstring.h"

ViewerWindow::ViewerWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new DifferenceView(finder_, this)),
      names_(new QLabel(this)),
      offsetField_(new QLineEdit(this)),
      shiftsBox_(new QCheckBox(QStringLiteral("Учитывать сдвиги"), this)),
      status_(new QLabel(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Просмотр различий"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(1100, 600);

    names_->setTextFormat(Qt::PlainText);
    names_->setAccessibleName(QStringLiteral("Файлы"));
    auto* offsetLabel = new QLabel(QStringLiteral("Смещение:"), this);
    offsetLabel->setBuddy(offsetField_);
    offsetField_->setAccessibleName(QStringLiteral("Перейти к смещению"));
    offsetField_->setPlaceholderText(QStringLiteral("десятичное или 0x…"));
    // Wide enough for the whole placeholder, with the field's frame and margins.
    offsetField_->setFixedWidth(
        offsetField_->fontMetrics().horizontalAdvance(offsetField_->placeholderText()) +
        kFieldMargins);
    auto* hints =
        new QLabel(QStringLiteral("F3, Alt+↓ — следующее различие;  Shift+F3, Alt+↑ — предыдущее;  "
                                  "Shift — выделить;  Ctrl+C — байты, Ctrl+Shift+C — строки;  "
                                  "Ctrl+G — к смещению;  F7 — учитывать сдвиги;  F8 — 1251/866;  "
                                  "Esc — прервать"),
                   this);
    // A label's own text is hidden behind its name on the accessibility bus:
    // the labels' texts go to their descriptions, which screen readers read.
    hints->setWordWrap(true);
    hints->setAccessibleName(QStringLiteral("Клавиши"));
    hints->setAccessibleDescription(hints->text());
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setTextFormat(Qt::PlainText);
    status_->setAccessibleName(QStringLiteral("Строка состояния"));

    auto* top = new QHBoxLayout;
    top->addWidget(names_, 1);
    top->addWidget(offsetLabel);
    top->addWidget(offsetField_);
    top->addWidget(shiftsBox_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(view_, 1);
    layout->addWidget(hints);
    layout->addWidget(status_);

    connect(view_, &DifferenceView::statusChanged, this, &ViewerWindow::showStatus);
    connect(offsetField_, &QLineEdit::returnPressed, this, &ViewerWindow::goToTypedOffset);
    shiftsBox_->setFocusPolicy(Qt::TabFocus);
    connect(shiftsBox_, &QCheckBox::toggled, view_, &DifferenceView::setAligned);
    connect(view_, &DifferenceView::alignedChanged, shiftsBox_, [this](bool on) {
        const QSignalBlocker blocker(shiftsBox_);
        shiftsBox_->setChecked(on);
    });
    auto* shifts = new QShortcut(QKeySequence(Qt::Key_F7), this);
    connect(shifts, &QShortcut::activated, shiftsBox_, &QCheckBox::toggle);
    auto* goTo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    connect(goTo, &QShortcut::activated, offsetField_, [this] {
        offsetField_->setFocus(Qt::ShortcutFocusReason);
        offsetField_->selectAll();
    });
    view_->setFocus();
}

bool ViewerWindow::open(const std::string& path1, const std::string& path2, std::uint64_t offset,
                        bool dos866) {
    names_->setText(QStringLiteral("N 1: %1\nN 2: %2")
                        .arg(PathString::fromBytes(path1), PathString::fromBytes(path2)));
    names_->setAccessibleDescription(names_->text());
    openError_.clear();
    bool opened = true;
    try {
        finder_.open(path1, path2);
    } catch (const kvirlon::IoError& e) {
        const int n = e.file() == kvirlon::RunFile::Input2 ? 2 : 1;
        // A FIFO, socket or device has no bytes to page through.
        if (e.err() == ESPIPE || e.err() == ENXIO)
            openError_ = QStringLiteral(
                             "Файл N %1 не открыт: это канал, сокет или устройство, "
                             "а листать можно только обычный файл или диск")
                             .arg(n);
        else
            openError_ = QStringLiteral("Не удалось открыть файл N %1: %2")
                             .arg(n)
                             .arg(QString::fromLocal8Bit(std::strerror(e.err())));
        opened = false;
    }
    view_->setDos866(dos866);
    view_->reset(offset);
    showStatus();
    return opened;
}

QString ViewerWindow::statusText() const {
    if (!openError_.isEmpty()) return openError_;
    if (!typedError_.isEmpty()) return view_->statusText() + QStringLiteral("   ") + typedError_;
    return view_->statusText();
}

void ViewerWindow::goToTypedOffset() {
    std::uint64_t offset = 0;
    if (!kvirlon::HexRow::parseOffset(offsetField_->text().toStdString(), offset)) {
        typedError_ = QStringLiteral("Смещение не понято: %1").arg(offsetField_->text());
        showStatus();
        return;
    }
    typedError_.clear();
    view_->goTo(offset);
    view_->setFocus(Qt::OtherFocusReason);
}

void ViewerWindow::showStatus() {
    status_->setText(statusText());
    status_->setAccessibleDescription(status_->text());
}
