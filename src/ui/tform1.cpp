#include "tform1.h"

#include "filedialogs.h"
#include "pixelart.h"
#include "programicon.h"
#include "singlelinevalidator.h"
#include "windowplacement.h"

namespace {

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

TForm1::TForm1(QWidget* parent) : QWidget(parent), Timer1(new QTimer(this)) {
    setupUi(this);
    // The path fields take what is typed as it is: no inline completion from
    // their lists, which would silently turn a typed "b" into a listed "b.bin".
    ComboBox1->setCompleter(nullptr);
    ComboBox2->setCompleter(nullptr);
    // A pasted text is cut at its first line break, as the fields are saved.
    ComboBox1->setValidator(new SingleLineValidator(ComboBox1));
    ComboBox2->setValidator(new SingleLineValidator(ComboBox2));
    Edit1->setValidator(new SingleLineValidator(Edit1));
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
    BitBtn1->setGlyph(sheet);
    BitBtn2->setGlyph(sheet);
    BitBtn3->setGlyph(sheet);
    BitBtn4->setGlyph(Glyph(pixelart::filmXpm));
    SB_Clear->setGlyph(Glyph(pixelart::brushXpm));
    SpeedButton1->setGlyph(Glyph(pixelart::questionXpm));
    SB_Exit->setGlyph(Glyph(pixelart::prohibitionXpm));
    SB_99Play->setGlyph(Glyph(pixelart::playXpm));
    SB_99Pause->setGlyph(Glyph(pixelart::pauseXpm));
    SBPauseResume->setGlyph(SB_99Pause->glyph());
}

void TForm1::setVisible(bool visible) {
    if (visible && !placed_ && isWindow()) {
        placed_ = true;
        centreOnScreen(*this);
    }
    QWidget::setVisible(visible);
}
