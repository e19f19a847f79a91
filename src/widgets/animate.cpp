#include "animate.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

Animate::Animate(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kFrameIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &Animate::advanceFrame);
}

void Animate::setActive(bool active) {
    if (active == timer_.isActive()) return;
    frame_ = 0;
    if (active)
        timer_.start();
    else
        timer_.stop();
    update();
}

bool Animate::active() const {
    return timer_.isActive();
}

int Animate::currentFrame() const {
    return frame_;
}

void Animate::start() {
    setActive(true);
}

void Animate::stop() {
    setActive(false);
}

void Animate::advanceFrame() {
    if (!active()) return;
    frame_ = (frame_ + 1) % kFrameCount;
    update();
}

QSize Animate::sizeHint() const {
    return {kFrameWidth, kFrameHeight};
}

// One frame: a sheet of paper with lines of text and a folded corner, and a
// magnifying glass circling over it once per kFrameCount frames.
void Animate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Whole pixels: the frame stays sharp.
    p.translate(QPoint((width() - kFrameWidth) / 2, (height() - kFrameHeight) / 2));

    // The sheet, 26 x 34, its top-right corner folded.
    QPainterPath sheet;
    sheet.moveTo(6.5, 4.5);
    sheet.lineTo(25.5, 4.5);
    sheet.lineTo(32.5, 11.5);
    sheet.lineTo(32.5, 38.5);
    sheet.lineTo(6.5, 38.5);
    sheet.closeSubpath();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(192, 192, 192));
    p.drawPolygon(QPolygonF({{25.5, 4.5}, {25.5, 11.5}, {32.5, 11.5}}));
    p.setPen(QPen(QColor(64, 64, 64), 1));
    for (int i = 0; i < 8; ++i) {
        const double y = 10.5 + 3.5 * i;
        const double right = (i == 0 ? 23.0 : 29.0) - (i % 3) * 4.0;
        p.drawLine(QPointF(10, y), QPointF(right, y));
    }

    // The magnifier: its lens centre travels round an ellipse over the sheet.
    const double angle = 2.0 * std::numbers::pi * frame_ / kFrameCount;
    const QPointF lens(19.0 + 8.0 * std::cos(angle), 20.0 + 8.0 * std::sin(angle));
    const double radius = 7.5;
    const QPointF handleFrom = lens + QPointF(radius * 0.72, radius * 0.72);
    p.setPen(QPen(QColor(96, 48, 0), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleFrom, handleFrom + QPointF(8.5, 8.5));
    p.setPen(QPen(QColor(32, 32, 32), 2));
    p.setBrush(QColor(160, 220, 255, 150));
    p.drawEllipse(lens, radius, radius);
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(lens.x() - 4.5, lens.y() - 4.5, 9, 9), 100 * 16, 60 * 16);
}
