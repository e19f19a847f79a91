#include "tform1.h"

#include <QAccessibleWidget>
#include <QShortcut>

#include <utility>

#include "filedialogs.h"
#include "pixelart.h"
#include "programicon.h"
#include "singlelinevalidator.h"
#include "ui_tform1.h"
#include "windowplacement.h"

namespace {

// The main window is a frame to screen readers, as every main window of the
// desktop is (a plain top-level widget would be a filler).
QAccessibleInterface* mainWindowAccessible(const QString& className, QObject* object) {
    auto* form = qobject_cast<TForm1*>(object);
    if (className != QLatin1String("TForm1") || !form || !form->isWindow()) return nullptr;
    return new QAccessibleWidget(form, QAccessible::Window);
}

// Dialog filters in Qt's "description (patterns)" form. "*" matches every
// name, with or without a dot; the bracket patterns match an extension in any
// letter case, on this platform's case-sensitive file systems too. The
// patterns themselves are hidden: the filter box lists the descriptions only.
const QStringList kOpenFilters = {
    QStringLiteral("Все файлы (*)"),
    QStringLiteral("EXE-модули (*.[eE][xX][eE])"),
    QStringLiteral("COM-модули (*.[cC][oO][mM])"),
    QStringLiteral("DLL-модули (*.[dD][lL][lL])"),
};
const QStringList kSaveFilters = {
    QStringLiteral("Текстовые файлы (*.[tT][xX][tT])"),
    QStringLiteral("Все файлы (*)"),
};

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), Timer1(new QTimer(this)), ui_(std::make_unique<Ui::TForm1>()) {
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&mainWindowAccessible), true);
    (void)accessibleInstalled;
    ui_->setupUi(this);
    // The path fields take what is typed as it is: no inline completion from
    // their lists, which would silently turn a typed "b" into a listed "b.bin".
    ui_->ComboBox1->setCompleter(nullptr);
    ui_->ComboBox2->setCompleter(nullptr);
    // A pasted text is cut at its first line break, as the fields are saved.
    ui_->ComboBox1->setValidator(new SingleLineValidator(ui_->ComboBox1));
    ui_->ComboBox2->setValidator(new SingleLineValidator(ui_->ComboBox2));
    ui_->Edit1->setValidator(new SingleLineValidator(ui_->Edit1));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    // Hints show as tooltips whenever the mouse rests on a control, also while
    // another program's window is active.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    useButtonFaceColour(*this);
    setWindowIcon(programIcon());
    setUpGlyphs();
    setUpShortcuts();
    acceptFileDrops();
    nameForScreenReaders();

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    connectHandlers();
}

std::unique_ptr<QFileDialog> TForm1::makeOD1(const QString& folder) {
    auto dialog = makeFileDialog(this, "OD1", QStringLiteral("Открыть файл для сравнения"),
                                 QFileDialog::AcceptOpen, kOpenFilters, folder, fileIcons_);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::unique_ptr<QFileDialog> TForm1::makeSD1(const QString& folder) {
    auto dialog =
        makeFileDialog(this, "SD1", QStringLiteral("Сохранить результат в ТЕКСТОВЫЙ файл"),
                       QFileDialog::AcceptSave, kSaveFilters, folder, fileIcons_);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("TXT"));
    return dialog;
}

void TForm1::setUpGlyphs() {
    const Glyph sheet(pixelart::sheetXpm);
    ui_->BitBtn1->setGlyph(sheet);
    ui_->BitBtn2->setGlyph(sheet);
    ui_->BitBtn3->setGlyph(sheet);
    ui_->BitBtn4->setGlyph(Glyph(pixelart::filmXpm));
    ui_->SB_Clear->setGlyph(Glyph(pixelart::brushXpm));
    ui_->SpeedButton1->setGlyph(Glyph(pixelart::questionXpm));
    ui_->SB_Exit->setGlyph(Glyph(pixelart::prohibitionXpm));
    ui_->SB_99Play->setGlyph(Glyph(pixelart::playXpm));
    ui_->SB_99Pause->setGlyph(Glyph(pixelart::pauseXpm));
    ui_->SBPauseResume->setGlyph(ui_->SB_99Pause->glyph());
}

void TForm1::setUpShortcuts() {
    // A button's shortcut acts only while the button is shown and enabled:
    // Ctrl+L only with the pane shown. Pause and Escape act only during a run,
    // and at once: a button's own shortcut clicks it 100 ms later, by which
    // time a short run may be over.
    for (const auto& [target, key] :
         {std::pair{ui_->SBPauseResume, Qt::Key_Pause}, std::pair{ui_->SB_Exit, Qt::Key_Escape}}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        QAbstractButton* button = target;
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isVisible() && button->isEnabled()) button->click();
        });
    }
    ui_->SB_Clear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ui_->SpeedButton1->setShortcut(Qt::Key_F1);
    // F3 views the two files' bytes, as a file manager's viewer key.
    auto* view = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(view, &QShortcut::activated, this, [this] { requestView(0); });
    // The pause button is checked while the run is held: screen readers tell
    // it as pressed (it looks the same either way).
    ui_->SBPauseResume->setCheckable(true);
    // The two glyph holders are never shown: nothing to reach.
    ui_->SB_99Play->setFocusPolicy(Qt::NoFocus);
    ui_->SB_99Pause->setFocusPolicy(Qt::NoFocus);
}

void TForm1::setVisible(bool visible) {
    if (visible && !placed_ && isWindow()) {
        placed_ = true;
        centreOnScreen(*this);
    }
    QWidget::setVisible(visible);
}

TForm1::~TForm1() {
    // A run still going on is stopped and its thread waited for while the
    // window it tells is whole.
    run_.reset();
}
