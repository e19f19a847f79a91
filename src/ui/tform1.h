#pragma once
// The main window (object name "Form1"): its frame, panels, group boxes and
// controls as laid out in tform1.ui, the button glyphs, the two file dialogs
// and the ticker timer. It holds no behaviour of its own beyond its look.
//
// Every control is a public member under its designer name, inherited from
// Ui::TForm1 (see tform1.ui for kinds and places):
//   BevelPanel*  Panel1, Panel2, Panel3, Panel5
//   QGroupBox*   GroupBox1, GroupBox2, GroupBox3
//   Gauge*       Gauge1          QLabel*     Label14 (status line)
//   ResultPane*  Memo1           Animate*    Animate1
//   BitBtn*      BitBtn1 .. BitBtn4
//   QComboBox*   ComboBox1, ComboBox2 (editable, typing Enter adds no item)
//   QLineEdit*   Edit1
//   QCheckBox*   CheckBox1 .. CheckBox6
//   SpeedButton* SB_Clear, SBPauseResume, SB_Exit, SpeedButton1, SB_99Play, SB_99Pause
// The window owns them all (Qt parent-child) for its whole life.

#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include "ui_tform1.h"

class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    // Client area of the window, in pixels at 96 dpi (fixed: the user cannot
    // resize it; high-dpi screens scale it).
    static constexpr int kClientWidth = 656;
    static constexpr int kClientHeight = 469;

    // A top-level window unless `parent` is given.
    explicit TForm1(QWidget* parent = nullptr);

    // The open dialog serving both file pickers: existing files only, filters
    // "Все файлы" (every name), "EXE-модули", "COM-модули", "DLL-модули"
    // (any letter case), the first one selected.
    QFileDialog* const OD1;
    // The save dialog for the result file: filters "Текстовые файлы" (*.txt in
    // any letter case) and "Все файлы", the first selected; "TXT" is added to
    // a typed name without extension; asks before replacing a file.
    QFileDialog* const SD1;
    // The ticker's timer: 500 ms, not running when the window is created.
    QTimer* const Timer1;

    // The first time the window is shown it is centred on its screen.
    void setVisible(bool visible) override;

private:
    void setUpGlyphs();

    bool m_placed = false;
};
