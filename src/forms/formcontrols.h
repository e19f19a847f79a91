#pragma once
// The designed controls of the two windows, for the tests and benchmarks
// that act on them as a user would. The windows keep their controls private;
// this reaches each one by its object name (its designer name, which screen
// readers and the end-to-end driver see too), so it needs neither the
// generated ui_*.h nor any access to the windows' members. The program itself
// never uses it.
//
// controls(window) finds every control anew (a window's children do not
// change after it is made); a control that is missing or of another kind
// throws std::logic_error naming it.

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>
#include <string>

#include "animate.h"
#include "bevelpanel.h"
#include "bitbtn.h"
#include "checkbox.h"
#include "gauge.h"
#include "pathcombobox.h"
#include "resultpane.h"
#include "speedbutton.h"
#include "taboutbox.h"
#include "tform1.h"

namespace formcontrols {

template <typename Control>
Control* control(const QWidget& window, const char* name) {
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("no control ") + name + " in " +
                               window.objectName().toStdString());
    return found;
}

}  // namespace formcontrols

// The main window's controls (tform1.ui).
struct Form1Controls {
    explicit Form1Controls(const TForm1& window) : window_(window) {}

private:
    const QWidget& window_;

public:
    BevelPanel* const Panel1 = formcontrols::control<BevelPanel>(window_, "Panel1");
    Gauge* const Gauge1 = formcontrols::control<Gauge>(window_, "Gauge1");
    BevelPanel* const Panel2 = formcontrols::control<BevelPanel>(window_, "Panel2");
    QLabel* const Label14 = formcontrols::control<QLabel>(window_, "Label14");
    BevelPanel* const Panel3 = formcontrols::control<BevelPanel>(window_, "Panel3");
    BevelPanel* const Panel5 = formcontrols::control<BevelPanel>(window_, "Panel5");
    QGroupBox* const GroupBox3 = formcontrols::control<QGroupBox>(window_, "GroupBox3");
    ResultPane* const Memo1 = formcontrols::control<ResultPane>(window_, "Memo1");
    QGroupBox* const GroupBox1 = formcontrols::control<QGroupBox>(window_, "GroupBox1");
    BitBtn* const BitBtn1 = formcontrols::control<BitBtn>(window_, "BitBtn1");
    PathComboBox* const ComboBox1 = formcontrols::control<PathComboBox>(window_, "ComboBox1");
    BitBtn* const BitBtn2 = formcontrols::control<BitBtn>(window_, "BitBtn2");
    PathComboBox* const ComboBox2 = formcontrols::control<PathComboBox>(window_, "ComboBox2");
    BitBtn* const BitBtn3 = formcontrols::control<BitBtn>(window_, "BitBtn3");
    QLineEdit* const Edit1 = formcontrols::control<QLineEdit>(window_, "Edit1");
    QGroupBox* const GroupBox2 = formcontrols::control<QGroupBox>(window_, "GroupBox2");
    CheckBox* const CheckBox1 = formcontrols::control<CheckBox>(window_, "CheckBox1");
    CheckBox* const CheckBox2 = formcontrols::control<CheckBox>(window_, "CheckBox2");
    CheckBox* const CheckBox3 = formcontrols::control<CheckBox>(window_, "CheckBox3");
    CheckBox* const CheckBox4 = formcontrols::control<CheckBox>(window_, "CheckBox4");
    BitBtn* const BitBtn4 = formcontrols::control<BitBtn>(window_, "BitBtn4");
    CheckBox* const CheckBox5 = formcontrols::control<CheckBox>(window_, "CheckBox5");
    CheckBox* const CheckBox6 = formcontrols::control<CheckBox>(window_, "CheckBox6");
    SpeedButton* const SB_Clear = formcontrols::control<SpeedButton>(window_, "SB_Clear");
    SpeedButton* const SBPauseResume = formcontrols::control<SpeedButton>(window_, "SBPauseResume");
    SpeedButton* const SB_Exit = formcontrols::control<SpeedButton>(window_, "SB_Exit");
    SpeedButton* const SpeedButton1 = formcontrols::control<SpeedButton>(window_, "SpeedButton1");
    SpeedButton* const SB_99Play = formcontrols::control<SpeedButton>(window_, "SB_99Play");
    SpeedButton* const SB_99Pause = formcontrols::control<SpeedButton>(window_, "SB_99Pause");
    Animate* const Animate1 = formcontrols::control<Animate>(window_, "Animate1");
};

// The About box's controls (taboutbox.ui).
struct AboutBoxControls {
    explicit AboutBoxControls(const TAboutBox& box) : window_(box) {}

private:
    const QWidget& window_;

public:
    BevelPanel* const Panel1 = formcontrols::control<BevelPanel>(window_, "Panel1");
    QLabel* const ProgramIcon = formcontrols::control<QLabel>(window_, "ProgramIcon");
    QLabel* const ProductName = formcontrols::control<QLabel>(window_, "ProductName");
    QLabel* const Version = formcontrols::control<QLabel>(window_, "Version");
    QLabel* const Copyright = formcontrols::control<QLabel>(window_, "Copyright");
    QLabel* const Comments = formcontrols::control<QLabel>(window_, "Comments");
    QPushButton* const OKButton = formcontrols::control<QPushButton>(window_, "OKButton");
};

inline Form1Controls controls(const TForm1& window) {
    return Form1Controls(window);
}
inline AboutBoxControls controls(const TAboutBox& box) {
    return AboutBoxControls(box);
}
