#pragma once
// A narrow strip beside the viewer's vertical scroll bar: the whole length
// of the files from top to bottom, one part a pixel row, each part marked
// where it holds a difference (kChanged red, kShifted blue, both side by
// side), and the parts on screen on a band behind the marks. A click (or a drag) asks
// to go to a part. It only paints what setMarks() gave it; whoever owns
// the marks calls setMarks() when they change or the strip is resized
// (partsChanged()).

#include <QWidget>

#include <cstdint>
#include <vector>

class OverviewStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 12;

    explicit OverviewStrip(QWidget* parent = nullptr);

    // How many parts the strip shows: its height in pixels (at least 1).
    int parts() const;
    // The marks of each part (OverviewBuckets kinds), and the parts [first,
    // last] on screen.
    void setMarks(std::vector<std::uint8_t> marks, int first, int last);
    const std::vector<std::uint8_t>& marks() const { return marks_; }

signals:
    void partClicked(int part, int parts);
    void partsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clickAt(int y);

    std::vector<std::uint8_t> marks_;
    int first_ = 0, last_ = 0;
};
