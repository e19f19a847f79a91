#pragma once
// The About box (object name "AboutBox"): a fixed-size modal information
// window with the program icon, name, version, a copyright line, one sentence
// on what the program does, and an OK button (laid out in taboutbox.ui).
//
// Closing: OK or Enter accepts (QDialog::Accepted); Escape does nothing; the
// title bar's close button or Alt+F4 rejects (QDialog::Rejected). ShowModal()
// reports these as the modal results mrOk and mrCancel.
//
// The controls (Panel1, ProgramIcon, ProductName, Version, Copyright,
// Comments, OKButton in taboutbox.ui) are the box's own, a private
// Ui::TAboutBox; tests reach them by object name (formcontrols.h).

#include <QDialog>

#include <memory>

namespace Ui {
class TAboutBox;
}

class TAboutBox : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 298;
    static constexpr int kClientHeight = 219;
    // Modal results of ShowModal().
    static constexpr int mrOk = 1;
    static constexpr int mrCancel = 2;

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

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
    std::unique_ptr<Ui::TAboutBox> ui_;
    bool placed_ = false;
};
