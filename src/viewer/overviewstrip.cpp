/*
 * Paints the strip from the marks and the on-screen range that setMarks() last stored, and turns a
 * left click or a left-button drag into partClicked with a part clamped to [0, parts() - 1].
 * parts() follows the widget's height, so each resize emits partsChanged for the owner to
 * recompute marks for the new count.
 */
#include "overviewstrip.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "overviewbuckets.h"

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Обзор различий"));
    setAccessibleDescription(
        QStringLiteral("Весь файл сверху вниз; отметки — места различий, щелчок — перейти туда"));
}

int OverviewStrip::parts() const {
    return std::max(1, height());
}

void OverviewStrip::setMarks(std::vector<std::uint8_t> marks, int first, int last) {
    // Identical marks and range skip update(), so recomputing them on every cursor move costs no
    // repaint when nothing changed.
    if (marks == marks_ && first == first_ && last == last_) return;
    marks_ = std::move(marks);
    first_ = first;
    last_ = last;
    update();
}

void OverviewStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    // The part on screen as a band behind the marks.
    p.fillRect(0, first_, width(), std::max(1, last_ - first_ + 1),
               palette().color(QPalette::Midlight));
    const QColor changed(200, 30, 30);
    const QColor shifted(40, 80, 220);
    const int half = width() / 2;
    for (std::size_t y = 0; y < marks_.size(); ++y) {
        const std::uint8_t m = marks_[y];
        const int row = static_cast<int>(y);
        // Pixel row y is part y. A mark that is exactly kChanged or exactly kShifted fills the
        // full width, and both bits together split the row at half: a width of 12 gives columns
        // 0–5 and 6–11. Any other value, 0 included, draws nothing.
        if (m == kvirlon::OverviewBuckets::kChanged) p.fillRect(0, row, width(), 1, changed);
        if (m == kvirlon::OverviewBuckets::kShifted) p.fillRect(0, row, width(), 1, shifted);
        if (m == (kvirlon::OverviewBuckets::kChanged | kvirlon::OverviewBuckets::kShifted)) {
            p.fillRect(0, row, half, 1, changed);
            p.fillRect(half, row, width() - half, 1, shifted);
        }
    }
}

void OverviewStrip::clickAt(int y) {
    // Clamped because a drag can leave the widget: y = -5 gives part 0, and a y below the bottom
    // edge gives parts() - 1.
    emit partClicked(std::clamp(y, 0, parts() - 1), parts());
}

void OverviewStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) clickAt(static_cast<int>(event->position().y()));
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton)) clickAt(static_cast<int>(event->position().y()));
}

void OverviewStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit partsChanged();
}
