#pragma once
// Looping search animation: a magnifying glass sweeping over a sheet of text,
// kFrameCount frames of 48 x 50 pixels drawn in code, centred in the widget
// on a transparent background.
//
// While active a timer advances the frame (wrapping after the last one) and
// schedules a repaint. Becoming inactive returns to frame 0, which stays shown.

#include <QTimer>
#include <QWidget>

class Animate : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameCount = 24;  // frames 0..23
    static constexpr int kFrameWidth = 48;
    static constexpr int kFrameHeight = 50;
    static constexpr int kFrameIntervalMs = 80;  // time each frame stays shown

    explicit Animate(QWidget* parent = nullptr);

    // Starting always plays from frame 0; stopping returns to frame 0.
    // Setting the state it already has changes nothing.
    void setActive(bool active);
    bool active() const;
    int currentFrame() const;

    QSize sizeHint() const override;

public slots:
    void start();  // setActive(true)
    void stop();   // setActive(false)
    // Moves to the next frame (after the last: frame 0) and repaints.
    // The timer calls it while active; does nothing while inactive.
    void advanceFrame();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};
