/*
 * Draws ruler lines and time labels for the visible range. The zoom decides the interval, the
 * interval and range give whole tick numbers, and each tick is then placed and drawn as minor or
 * major. Nothing is drawn if any of these steps yields nothing usable.
 */
#include "views/TimeRulerView.h"

#include <QPainter>

#include <cmath>

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

namespace {

QColor faded(QColor color, double opacity) {
  // Scales the colour's own alpha: 0.5 at opacity 0.08 becomes 0.04.
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace

TimeRulerView::TimeRulerView(QQuickItem* parent) : RepaintingItem(parent) {}

QString TimeRulerView::secondsToFormattedString(double milliseconds) const {
  return QString::fromStdString(timeline::format_ruler_time(milliseconds));
}

void TimeRulerView::paint(QPainter* painter) {
  const std::optional<timeline::RulerInterval> interval =
      timeline::ruler_interval(pixels_per_second_);
  if (!interval || !timeline::is_drawable(pixels_per_second_, width())) {
    return;
  }
  const timeline::TickRange ticks =
      timeline::ruler_tick_range(visible_start_, visible_end_, *interval);
  if (ticks.empty()) {
    return;
  }
  painter->setFont(text_font_);
  const QPen minor_pen(faded(base_color_, 0.04));
  const QPen major_pen(faded(base_color_, 0.08));
  const QPen label_pen(text_color_);
  const double bottom = height();
  // The last tick is included. Each position is computed from the tick number, so rounding errors
  // do not add up along the ruler.
  for (std::int64_t tick = ticks.first; tick <= ticks.last; ++tick) {
    const double x = timeline::ruler_tick_x(tick, *interval, pixels_per_second_, offset_x_);
    if (!timeline::is_major_tick(tick, *interval)) {
      // Minor lines start on whole pixels, so 10.7 becomes 10.
      const double column = std::trunc(x);
      painter->setPen(minor_pen);
      painter->drawLine(QPointF(column, 0), QPointF(column, timeline::ruler_minor_tick_top_end));
      painter->drawLine(QPointF(column, timeline::ruler_minor_tick_bottom_start),
                        QPointF(column, bottom));
      continue;
    }
    painter->setPen(major_pen);
    painter->drawLine(QPointF(x, 0), QPointF(x, bottom));
    // Text is drawn with the current pen, so it must be switched after the line.
    painter->setPen(label_pen);
    painter->drawText(
        QPointF(std::trunc(x + timeline::ruler_label_indent), timeline::ruler_label_baseline),
        secondsToFormattedString(timeline::ruler_tick_milliseconds(tick, *interval)));
  }
}

}  // namespace vorrand::vexal
