#pragma once
// The window «Просмотр различий»: the names of both files, the bytes side by
// side (DifferenceView), a field to go to an offset (decimal or 0x hex;
// Ctrl+G puts the focus there; "2:" before it means file N 2's offset, which
// differs from file N 1's in aligned rows), the check boxes «Учитывать
// сдвиги» (F7) for rows aligned across inserted and deleted bytes and
// «Символы 866» (F8), the overview strip of the differences beside the
// bytes (a click goes there), a line of key hints and a status line with
// the count of differences at its right. F5
// opens both files again at the cursor's offset; Escape closes the window
// when no search or alignment runs (it stops one first), Ctrl+W closes it.
// A message about the typed offset stays until the cursor moves. Ctrl+F
// shows the search bar: bytes in hex or text in 1251, 866 or UTF-8, in file
// N 1, N 2 or either; Enter (F4) finds the next match, Shift+Enter
// (Shift+F4) the previous one; Escape there stops a search, or hides the
// bar. It
// opens its own read-only copies of the files, so a comparison in the main
// window goes on meanwhile; it deletes itself when closed.

#include <QWidget>

#include <cstdint>
#include <string>

#include "differencefinder.h"

class DifferenceView;
class OverviewStrip;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class ViewerWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 360;
    // The size it opens at when the screen has room.
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 600;
    // Room beside the offset field's text for its frame and inner margins.
    static constexpr int kFieldMargins = 24;

    explicit ViewerWindow(QWidget* parent = nullptr);

    // Opens the two files (paths as the system takes them) and shows them
    // at `offset`; dos866: characters of DOS-866 instead of Windows-1251.
    // False when a file cannot be opened: the status line says which and why.
    bool open(const std::string& path1, const std::string& path2, std::uint64_t offset,
              bool dos866);

    DifferenceView* view() const { return view_; }
    QLineEdit* offsetField() const { return offsetField_; }
    QCheckBox* shiftsBox() const { return shiftsBox_; }
    QCheckBox* dos866Box() const { return dos866Box_; }
    OverviewStrip* strip() const { return strip_; }
    QWidget* searchBar() const { return searchBar_; }
    QLineEdit* searchField() const { return searchField_; }
    QComboBox* searchKind() const { return searchKind_; }
    QComboBox* searchWhere() const { return searchWhere_; }
    // The search bar's pattern, searched forward or backward from the cursor.
    void findTyped(bool forward);
    QString statusText() const;
    // The count beside the status line (DifferenceView::countText).
    QString countText() const;
    // Opens the same files again, at the cursor's byte of file 1, aligned
    // again when the rows were.
    void reload();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void goToTypedOffset();
    void showStatus();
    void showOverview();
    void updatePlaceholder();
    void showSearchBar();
    bool eventFilter(QObject* watched, QEvent* event) override;

    kvirlon::DifferenceFinder finder_;
    DifferenceView* view_;
    QLabel* names_;
    QLineEdit* offsetField_;
    QCheckBox* shiftsBox_;
    QCheckBox* dos866Box_;
    OverviewStrip* strip_;
    QLabel* status_;
    QLabel* count_;
    QWidget* searchBar_;
    QLineEdit* searchField_;
    QComboBox* searchKind_;
    QComboBox* searchWhere_;
    std::string path1_, path2_;
    QString openError_;   // a file could not be opened
    QString typedError_;  // the offset field holds no offset
};
