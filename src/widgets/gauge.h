#pragma once
// Horizontal progress gauge: a black bar growing from the left over a white
// ground inside a one-pixel black border, with "N%" centred on it. The text
// is drawn in inverted colours (white over the bar, black over the ground),
// so it stays readable whichever part it stands on. Screen readers see a
// progress bar with its value (GaugeAccessible).

#include <QWidget>

class Gauge : public QWidget {
    Q_OBJECT

public:
    explicit Gauge(QWidget* parent = nullptr);

    // Current position, 0..100.
    int progress() const;
    // Values outside 0..100 are clamped; a changed value schedules a repaint.
    void setProgress(int percent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int progress_ = 0;
};
