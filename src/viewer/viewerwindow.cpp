#include "viewerwindow.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "differenceview.h"
#include "hexrow.h"
#include "ioerror.h"
#include "overviewstrip.h"
#include "pathstring.h"

namespace {

// The offset field's placeholder for offset rows or aligned rows.
QString offsetHint(bool aligned) {
    return aligned ? QStringLiteral("0x… (N 1) или 2:0x… (N 2)")
                   : QStringLiteral("десятичное или 0x…");
}

}  // namespace

ViewerWindow::ViewerWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      view_(new DifferenceView(finder_, this)),
      names_(new QLabel(this)),
      offsetField_(new QLineEdit(this)),
      shiftsBox_(new QCheckBox(QStringLiteral("Учитывать сдвиги"), this)),
      dos866Box_(new QCheckBox(QStringLiteral("Символы 866"), this)),
      strip_(new OverviewStrip(this)),
      status_(new QLabel(this)),
      count_(new QLabel(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Просмотр различий"));
    setMinimumSize(kMinWidth, kMinHeight);
    resize(1100, 600);

    names_->setTextFormat(Qt::PlainText);
    names_->setAccessibleName(QStringLiteral("Файлы"));
    auto* offsetLabel = new QLabel(QStringLiteral("Смещение:"), this);
    offsetLabel->setBuddy(offsetField_);
    offsetField_->setAccessibleName(QStringLiteral("Перейти к смещению"));
    // Wide enough for either placeholder, with the field's frame and margins.
    offsetField_->setFixedWidth(
        std::max(offsetField_->fontMetrics().horizontalAdvance(offsetHint(false)),
                 offsetField_->fontMetrics().horizontalAdvance(offsetHint(true))) +
        kFieldMargins);
    updatePlaceholder();
    auto* hints =
        new QLabel(QStringLiteral("F3, Alt+↓ — следующее различие;  Shift+F3, Alt+↑ — предыдущее;  "
                                  "Shift — выделить;  Ctrl+C — байты, Ctrl+Shift+C — строки;  "
                                  "Ctrl+G — к смещению;  F7 — учитывать сдвиги;  F8 — 1251/866;  "
                                  "F5 — перечитать файлы;  Esc — прервать или закрыть"),
                   this);
    // A label's own text is hidden behind its name on the accessibility bus:
    // the labels' texts go to their descriptions, which screen readers read.
    hints->setWordWrap(true);
    hints->setAccessibleName(QStringLiteral("Клавиши"));
    hints->setAccessibleDescription(hints->text());
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setTextFormat(Qt::PlainText);
    status_->setAccessibleName(QStringLiteral("Строка состояния"));
    count_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    count_->setTextFormat(Qt::PlainText);
    count_->setAccessibleName(QStringLiteral("Число различий"));

    auto* top = new QHBoxLayout;
    top->addWidget(names_, 1);
    top->addWidget(offsetLabel);
    top->addWidget(offsetField_);
    top->addWidget(shiftsBox_);
    top->addWidget(dos866Box_);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(view_, 1);
    middle->addWidget(strip_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addWidget(hints);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(count_);
    layout->addLayout(bottom);

    connect(view_, &DifferenceView::statusChanged, this, &ViewerWindow::showStatus);
    connect(view_, &DifferenceView::cursorMoved, this, [this] { typedError_.clear(); });
    connect(view_, &DifferenceView::overviewChanged, this, &ViewerWindow::showOverview);
    connect(view_, &DifferenceView::cursorMoved, this, &ViewerWindow::showOverview);
    connect(strip_, &OverviewStrip::partsChanged, this, &ViewerWindow::showOverview);
    connect(strip_, &OverviewStrip::partClicked, view_, &DifferenceView::goToPart);
    dos866Box_->setFocusPolicy(Qt::TabFocus);
    connect(dos866Box_, &QCheckBox::toggled, view_, &DifferenceView::setDos866);
    connect(view_, &DifferenceView::dos866Changed, dos866Box_, [this](bool on) {
        const QSignalBlocker blocker(dos866Box_);
        dos866Box_->setChecked(on);
    });
    connect(view_, &DifferenceView::alignedChanged, this, &ViewerWindow::updatePlaceholder);
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(again, &QShortcut::activated, this, &ViewerWindow::reload);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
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
    path1_ = path1;
    path2_ = path2;
    typedError_.clear();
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
    {
        const QSignalBlocker blocker(dos866Box_);
        dos866Box_->setChecked(dos866);
    }
    view_->reset(offset);
    if (opened && offset > 0 && offset >= finder_.longerLength())
        typedError_ =
            QStringLiteral("Смещение %1 за концом файлов: курсор на последнем байте").arg(offset);
    showStatus();
    showOverview();
    return opened;
}

void ViewerWindow::reload() {
    if (view_->searching()) view_->cancelSearch();
    const bool aligned = view_->aligned();
    const std::uint64_t offset = view_->cursorOffset1();
    open(path1_, path2_, offset, view_->dos866());
    if (aligned) view_->setAligned(true);
}

void ViewerWindow::keyPressEvent(QKeyEvent* event) {
    // The view takes Escape while a search or an alignment runs.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ViewerWindow::showOverview() {
    const auto [first, last] = view_->screenParts(strip_->parts());
    strip_->setMarks(view_->overviewMarks(static_cast<std::size_t>(strip_->parts())), first, last);
}

void ViewerWindow::updatePlaceholder() {
    offsetField_->setPlaceholderText(offsetHint(view_->aligned()));
}

QString ViewerWindow::statusText() const {
    if (!openError_.isEmpty()) return openError_;
    if (!typedError_.isEmpty()) return view_->statusText() + QStringLiteral("   ") + typedError_;
    return view_->statusText();
}

void ViewerWindow::goToTypedOffset() {
    std::uint64_t offset = 0;
    const QString typed = offsetField_->text().trimmed();
    // "1:" or "2:" before the offset: whose offset it is.
    const bool second = typed.startsWith(QStringLiteral("2:"));
    const QString number = second || typed.startsWith(QStringLiteral("1:")) ? typed.mid(2) : typed;
    if (!kvirlon::HexRow::parseOffset(number.toStdString(), offset)) {
        typedError_ = QStringLiteral("Смещение не понято: %1").arg(offsetField_->text());
        showStatus();
        return;
    }
    typedError_.clear();
    if (!view_->goToFileOffset(second ? 1 : 0, offset)) {
        typedError_ =
            QStringLiteral("Смещение %1 за концом %2: курсор на последнем байте")
                .arg(number, view_->aligned() ? QStringLiteral("файла N %1").arg(second ? 2 : 1)
                                              : QStringLiteral("файлов"));
        showStatus();
    }
    view_->setFocus(Qt::OtherFocusReason);
}

QString ViewerWindow::countText() const {
    return count_->text();
}

void ViewerWindow::showStatus() {
    status_->setText(statusText());
    status_->setAccessibleDescription(status_->text());
    count_->setText(view_->countText());
    count_->setAccessibleDescription(count_->text());
    count_->setVisible(!count_->text().isEmpty());
}
