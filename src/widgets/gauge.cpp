/*
 * Keeps a percentage clamped to 0..100, repaints and tells screen readers when it changes, and
 * paints the bar, the ground and the centred text.
 */
#include "gauge.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

#include "gaugeaccessible.h"

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    // The function-local static makes the first Gauge built install the accessibility factory,
    // once per process.
    static const bool accessibleInstalled =
        (QAccessible::installFactory(&GaugeAccessible::create), true);
    (void)accessibleInstalled;
}

int Gauge::progress() const {
    return progress_;
}

void Gauge::setProgress(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == progress_) return;
    progress_ = percent;
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, percent);
        QAccessible::updateAccessibility(&changed);
    }
}

QSize Gauge::sizeHint() const {
    return {100, fontMetrics().height() + 4};
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    // The inner rectangle is 2 pixels narrower than the widget: 102 wide gives 100, and 37% fills
    // 37 pixels.
    const int barWidth = inner.width() * progress_ / 100;
    const QRect bar(inner.left(), inner.top(), barWidth, inner.height());
    const QRect ground(inner.left() + barWidth, inner.top(), inner.width() - barWidth,
                       inner.height());
    const QString text = QString::number(progress_) + QLatin1Char('%');

    p.fillRect(ground, Qt::white);
    p.fillRect(bar, Qt::black);
    // The text is drawn twice, clipped first to the ground and then to the bar, so a digit
    // crossing the bar's edge changes colour there.
    p.setClipRect(ground);
    p.setPen(Qt::black);
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipRect(bar);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
    p.setClipping(false);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
