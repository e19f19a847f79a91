#include "taboutbox.h"

#include <QKeyEvent>

#include "programicon.h"
#include "ui_taboutbox.h"
#include "windowplacement.h"

namespace {

// A one-line label as wide as its text, at its height from the form.
void fitWidthToText(QLabel* label) {
    label->resize(label->sizeHint().width(), label->height());
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TAboutBox>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    useButtonFaceColour(*this);
    setModal(true);

    // Stretched to the whole image area, proportions not kept, pixels kept
    // sharp (each icon pixel becomes a block, not a blur).
    ui_->ProgramIcon->setPixmap(programIconPixmap().scaled(
        ui_->ProgramIcon->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    for (QLabel* label : {ui_->ProductName, ui_->Version, ui_->Copyright}) fitWidthToText(label);
    ui_->Panel1->setFocusPolicy(Qt::NoFocus);
}

int TAboutBox::ShowModal() {
    return exec() == QDialog::Accepted ? mrOk : mrCancel;
}

void TAboutBox::setVisible(bool visible) {
    if (visible && !placed_ && isWindow()) {
        placed_ = true;
        centreOnScreen(*this);
    }
    QDialog::setVisible(visible);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TAboutBox::~TAboutBox() = default;
