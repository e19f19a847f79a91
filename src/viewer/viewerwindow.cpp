/*
 * Builds the viewer window and wires its widgets to DifferenceView: check boxes and shortcuts call
 * the view's setters, and the view's signals feed the status line, the count and the overview
 * strip. When the view changes a setting itself, the matching check box is updated under a
 * QSignalBlocker, so the change does not come back as a second setter call. open() opens both
 * files through finder_, which the view was built with, and turns an IoError into openError_,
 * which then takes the whole status line. typedError_ holds a message about the typed offset or
 * search pattern; it is appended to the view's status until the cursor moves. An event filter on
 * the search field takes its Enter and Escape keys.
 */
#include "viewerwindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
#include "searchpattern.h"

namespace {

// The viewer is a frame to screen readers, as every top-level window of the
// desktop is (a plain top-level widget would be a filler).
QAccessibleInterface* viewerAccessible(const QString& className, QObject* object) {
    // The factory is asked about every object; only a top-level ViewerWindow gets this interface,
    // and everything else is left to other factories and Qt's own interfaces.
    auto* viewer = qobject_cast<ViewerWindow*>(object);
    if (className != QLatin1String("ViewerWindow") || !viewer || !viewer->isWindow())
        return nullptr;
    return new QAccessibleWidget(viewer, QAccessible::Window);
}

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
      count_(new QLabel(this)),
      searchBar_(new QWidget(this)),
      searchField_(new QLineEdit(searchBar_)),
      searchKind_(new QComboBox(searchBar_)),
      searchWhere_(new QComboBox(searchBar_)) {
    // A function-local static runs its initializer once per process, so the factory is installed
    // once however many windows are built.
    static const bool accessibleInstalled = (QAccessible::installFactory(&viewerAccessible), true);
    (void)accessibleInstalled;
    // The window deletes itself when closed, so no pointer to it may be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Просмотр различий"));
    setMinimumSize(kMinWidth, kMinHeight);
    // The designed size where the screen has room for it, and within the
    // screen's available area, in its middle, where it has not.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        resize(std::min(kWidth, area.width()), std::min(kHeight, area.height()));
        // Centres the window in the available area: an area 1920 wide at x 0 with a width of 1100
        // gives x = 410.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    } else {
        resize(kWidth, kHeight);
    }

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
    // Called once here so the field has a placeholder before any alignedChanged arrives.
    updatePlaceholder();
    auto* hints =
        new QLabel(QStringLiteral("F3, Alt+↓ — следующее различие;  Shift+F3, Alt+↑ — предыдущее;  "
                                  "Shift — выделить;  Ctrl+C — байты, Ctrl+Shift+C — строки;  "
                                  "Ctrl+G — к смещению;  F7 — учитывать сдвиги;  F8 — 1251/866;  "
                                  "Ctrl+F, F4, Shift+F4 — поиск;  F5 — перечитать файлы;  "
                                  "Esc — прервать или закрыть"),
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
    auto* findLabel = new QLabel(QStringLiteral("Найти:"), searchBar_);
    findLabel->setBuddy(searchField_);
    searchField_->setAccessibleName(QStringLiteral("Что искать"));
    searchField_->setPlaceholderText(QStringLiteral("4D 5A 90 или текст"));
    // The filter lets eventFilter() take Return, Enter and Escape before the line edit handles
    // them.
    searchField_->installEventFilter(this);
    searchKind_->setAccessibleName(QStringLiteral("Искать как"));
    searchKind_->addItems({QStringLiteral("байты hex"), QStringLiteral("текст 1251"),
                           QStringLiteral("текст 866"), QStringLiteral("текст UTF-8")});
    searchWhere_->setAccessibleName(QStringLiteral("Где искать"));
    searchWhere_->addItems({QStringLiteral("в файле N 1"), QStringLiteral("в файле N 2"),
                            QStringLiteral("в обоих файлах")});
    // Index 2 is Either in findTyped()'s kWhere; the item order of both combo boxes must follow
    // kKinds and kWhere there.
    searchWhere_->setCurrentIndex(2);
    auto* back = new QPushButton(QStringLiteral("Назад"), searchBar_);
    auto* forth = new QPushButton(QStringLiteral("Далее"), searchBar_);
    connect(back, &QPushButton::clicked, this, [this] { findTyped(false); });
    connect(forth, &QPushButton::clicked, this, [this] { findTyped(true); });
    auto* bar = new QHBoxLayout(searchBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(findLabel);
    bar->addWidget(searchField_, 1);
    bar->addWidget(searchKind_);
    bar->addWidget(searchWhere_);
    bar->addWidget(back);
    bar->addWidget(forth);
    searchBar_->setAccessibleName(QStringLiteral("Поиск"));
    searchBar_->hide();
    layout->addWidget(searchBar_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(count_);
    layout->addLayout(bottom);

    connect(view_, &DifferenceView::statusChanged, this, &ViewerWindow::showStatus);
    // Any cursor move drops the typed-offset or search message, so that message lasts only until
    // the cursor moves.
    connect(view_, &DifferenceView::cursorMoved, this, [this] { typedError_.clear(); });
    connect(view_, &DifferenceView::overviewChanged, this, &ViewerWindow::showOverview);
    // The strip's band follows the cursor; its marks follow the view's overview and the strip's
    // height.
    connect(view_, &DifferenceView::cursorMoved, this, &ViewerWindow::showOverview);
    connect(strip_, &OverviewStrip::partsChanged, this, &ViewerWindow::showOverview);
    // The clicked part and the part count go straight to the view.
    connect(strip_, &OverviewStrip::partClicked, view_, &DifferenceView::goToPart);
    // Tab focus only: a click on the box does not take the focus away from the view.
    dos866Box_->setFocusPolicy(Qt::TabFocus);
    connect(dos866Box_, &QCheckBox::toggled, view_, &DifferenceView::setDos866);
    // The blocker keeps setChecked from emitting toggled, which would call setDos866 again.
    connect(view_, &DifferenceView::dos866Changed, dos866Box_, [this](bool on) {
        const QSignalBlocker blocker(dos866Box_);
        dos866Box_->setChecked(on);
    });
    connect(view_, &DifferenceView::alignedChanged, this, &ViewerWindow::updatePlaceholder);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, &ViewerWindow::showSearchBar);
    auto* nextMatch = new QShortcut(QKeySequence(Qt::Key_F4), this);
    connect(nextMatch, &QShortcut::activated, this, [this] { findTyped(true); });
    auto* previousMatch = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F4), this);
    connect(previousMatch, &QShortcut::activated, this, [this] { findTyped(false); });
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(again, &QShortcut::activated, this, &ViewerWindow::reload);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);
    connect(offsetField_, &QLineEdit::returnPressed, this, &ViewerWindow::goToTypedOffset);
    shiftsBox_->setFocusPolicy(Qt::TabFocus);
    connect(shiftsBox_, &QCheckBox::toggled, view_, &DifferenceView::setAligned);
    // Same as for the 866 box: the blocker stops toggled from calling setAligned a second time.
    connect(view_, &DifferenceView::alignedChanged, shiftsBox_, [this](bool on) {
        const QSignalBlocker blocker(shiftsBox_);
        shiftsBox_->setChecked(on);
    });
    auto* shifts = new QShortcut(QKeySequence(Qt::Key_F7), this);
    // F7 toggles the box, and its toggled signal then reaches setAligned, so the key and a click
    // take one path.
    connect(shifts, &QShortcut::activated, shiftsBox_, &QCheckBox::toggle);
    auto* goTo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this);
    // The field is the context object, so the connection is dropped together with the field.
    connect(goTo, &QShortcut::activated, offsetField_, [this] {
        offsetField_->setFocus(Qt::ShortcutFocusReason);
        offsetField_->selectAll();
    });
    view_->setFocus();
}

bool ViewerWindow::open(const std::string& path1, const std::string& path2, std::uint64_t offset,
                        bool dos866) {
    // Kept for reload().
    path1_ = path1;
    path2_ = path2;
    typedError_.clear();
    names_->setText(QStringLiteral("N 1: %1\nN 2: %2")
                        .arg(PathString::fromBytes(path1), PathString::fromBytes(path2)));
    // The label's text is copied to its description, as with the hints, so screen readers read it.
    names_->setAccessibleDescription(names_->text());
    openError_.clear();
    bool opened = true;
    try {
        finder_.open(path1, path2);
    } catch (const kvirlon::IoError& e) {
        // Input2 means file N 2; any other file named in the error is reported as N 1.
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
    // These run even when opening failed. The box is set under a blocker so that its toggled
    // signal does not call setDos866 a second time.
    view_->setDos866(dos866);
    {
        const QSignalBlocker blocker(dos866Box_);
        dos866Box_->setChecked(dos866);
    }
    view_->reset(offset);
    // The message is set only when both files opened and the offset is non-zero; offset 0 never
    // gets one, even for two empty files, where 0 >= length 0.
    if (opened && offset > 0 && offset >= finder_.longerLength())
        typedError_ =
            QStringLiteral("Смещение %1 за концом файлов: курсор на последнем байте").arg(offset);
    // Refreshed directly as well as through the view's signals, so openError_ and typedError_ show
    // at once.
    showStatus();
    showOverview();
    return opened;
}

void ViewerWindow::reload() {
    // A running search is stopped first, because reopening replaces the files it reads.
    if (view_->searching()) view_->cancelSearch();
    // Alignment and the cursor's file-1 offset are read before open(), which resets the view;
    // aligned rows are then asked for again.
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

void ViewerWindow::showSearchBar() {
    searchBar_->show();
    searchField_->setFocus(Qt::ShortcutFocusReason);
    searchField_->selectAll();
}

void ViewerWindow::findTyped(bool forward) {
    using kvirlon::SearchPattern::Kind;
    // Index order matches the items added to searchKind_ and searchWhere_ in the constructor; the
    // clamps keep an index of -1 (no current item) in range.
    static constexpr Kind kKinds[] = {Kind::Hex, Kind::Text1251, Kind::Text866, Kind::Utf8};
    static constexpr kvirlon::ByteSearch::Where kWhere[] = {kvirlon::ByteSearch::Where::One,
                                                            kvirlon::ByteSearch::Where::Two,
                                                            kvirlon::ByteSearch::Where::Either};
    // An empty field opens the search bar instead of searching, so F4 with nothing typed puts the
    // focus where the pattern goes.
    if (searchField_->text().isEmpty()) return showSearchBar();
    // The text goes to SearchPattern as UTF-32 together with the chosen kind; nullopt means it
    // could not be turned into bytes.
    const std::optional<std::string> pattern =
        kvirlon::SearchPattern::bytes(kKinds[std::clamp(searchKind_->currentIndex(), 0, 3)],
                                      searchField_->text().toStdU32String());
    if (!pattern) {
        // Index 0 is hex, whose message asks for digit pairs; the text kinds get a message about
        // characters the encoding lacks or a pattern longer than kMaxBytes.
        typedError_ = searchKind_->currentIndex() == 0
                          ? QStringLiteral("Не понято: нужны пары hex-цифр, например 4D 5A")
                          : QStringLiteral(
                                "Не понято: в этой кодировке нет таких символов "
                                "(или текст длиннее %1 байт)")
                                .arg(kvirlon::SearchPattern::kMaxBytes);
        showStatus();
        return;
    }
    typedError_.clear();
    // Where picks file 1, file 2 or either; the view searches from its cursor in the given
    // direction.
    view_->findBytes(*pattern, kWhere[std::clamp(searchWhere_->currentIndex(), 0, 2)], forward);
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return or Enter searches forward, and backward with Shift; returning true eats the key
        // so the line edit never sees it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            findTyped(!key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Escape first stops a running search; only when no search runs does it hide the bar
            // and give the focus back to the view.
            if (view_->searching()) {
                view_->cancelSearch();
            } else {
                searchBar_->setAccessibleName(QStringLiteral("Поиск"));
                searchBar_->hide();
                view_->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
    }
    // Other events, and events for other watched objects, go on to QWidget.
    return QWidget::eventFilter(watched, event);
}

void ViewerWindow::showOverview() {
    // Both calls use the strip's current parts(), its height in pixels, so the marks and the band
    // fit it: a strip 400 pixels high gets 400 marks.
    const auto [first, last] = view_->screenParts(strip_->parts());
    strip_->setMarks(view_->overviewMarks(static_cast<std::size_t>(strip_->parts())), first, last);
}

void ViewerWindow::updatePlaceholder() {
    offsetField_->setPlaceholderText(offsetHint(view_->aligned()));
}

QString ViewerWindow::statusText() const {
    // An open error replaces the view's status entirely; a typed error is appended to it after
    // three spaces.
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
        // The message quotes the field as typed, without trimming.
        typedError_ = QStringLiteral("Смещение не понято: %1").arg(offsetField_->text());
        showStatus();
        return;
    }
    typedError_.clear();
    // Side index 0 or 1 follows the prefix. On false, the message names file N 1 or N 2 in aligned
    // rows and both files otherwise.
    if (!view_->goToFileOffset(second ? 1 : 0, offset)) {
        typedError_ =
            QStringLiteral("Смещение %1 за концом %2: курсор на последнем байте")
                .arg(number, view_->aligned() ? QStringLiteral("файла N %1").arg(second ? 2 : 1)
                                              : QStringLiteral("файлов"));
        showStatus();
    }
    // The focus returns to the view whether or not the offset was past the end, but not after a
    // parse error, so the field stays open for a correction.
    view_->setFocus(Qt::OtherFocusReason);
}

QString ViewerWindow::countText() const {
    // Reads the label rather than the view, so it reports what showStatus() last displayed.
    return count_->text();
}

void ViewerWindow::showStatus() {
    status_->setText(statusText());
    status_->setAccessibleDescription(status_->text());
    count_->setText(view_->countText());
    count_->setAccessibleDescription(count_->text());
    // The count label is hidden while the view reports no count, and the status label then takes
    // its room through its stretch.
    count_->setVisible(!count_->text().isEmpty());
}
