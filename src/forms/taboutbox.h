#pragma once
// The About box (object name "AboutBox"): a fixed-size modal information
// window with the program icon, name, version, a copyright line, one sentence
// on what the program does, and an OK button (laid out in taboutbox.ui).
//
// Closing: OK or Enter accepts (QDialog::Accepted); Escape does nothing; the
// title bar's close button or Alt+F4 rejects (QDialog::Rejected). ShowModal()
// reports these as the modal results mrOk and mrCancel.
//
// Controls, public under their designer names (from Ui::TAboutBox):
//   BevelPanel* Panel1; QLabel* ProgramIcon, ProductName, Version, Copyright,
//   Comments; QPushButton* OKButton.

#include <QDialog>

#include "ui_taboutbox.h"

class TAboutBox : public QDialog, public Ui::TAboutBox {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 298;
    static constexpr int kClientHeight = 219;
    // Modal results of ShowModal().
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TAboutBox(QWidget* parent = nullptr);

    // Shows the box modally and returns when it is closed: mrOk when closed
    // by OK or Enter, mrCancel when closed by the title bar (or reject()).
    int ShowModal();

    // The first showing centres the box on its screen; later showings keep
    // the place where it was last.
    void setVisible(bool visible) override;

protected:
    // Escape is swallowed (the box has no cancel button); every other key
    // goes to QDialog, so Enter presses OK.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;
};
