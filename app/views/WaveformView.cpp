/*
 * Turns audio into vertical bars anew on each paint, keeping no samples between paints. Each
 * column's index gives a source time, the fade gain at that time goes into its level, and the
 * level gives a bar or none.
 */
#include "views/WaveformView.h"

#include <QPainter>

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

WaveformView::WaveformView(QQuickItem* parent) : RepaintingItem(parent) {
  setAntialiasing(false);
}

QList<OrvoDecimatedSample> WaveformView::FetchDecimatedData() {
  if (audio_engine_ == nullptr || !timeline::is_drawable(pixels_per_second_, width())) {
    return {};
  }
  QList<OrvoDecimatedSample> columns = audio_engine_->GetDecimatedData(
      source_audio_id_, source_region_start_, source_region_end_, pixels_per_second_);
  columns.resize(static_cast<qsizetype>(
                     timeline::waveform_column_count(columns.size(), width(), pixels_per_second_)),
                 OrvoDecimatedSample{0.0f, 0.0f});
  return columns;
}

void WaveformView::paint(QPainter* painter) {
  // Tested before the fetch, so a missing clip is hatched without querying the engine.
  if (missing_) {
    painter->fillRect(boundingRect(), QBrush(QColor::fromRgba(missing_color), Qt::BDiagPattern));
    return;
  }
  const QList<OrvoDecimatedSample> columns = FetchDecimatedData();
  if (columns.isEmpty()) {
    return;
  }
  painter->setClipRect(boundingRect());
  painter->setRenderHint(QPainter::Antialiasing, false);
  // Fades span the full source region while column times start from the shown one, so a partly
  // shown clip keeps its fades in place.
  const timeline::ClipFades fades{full_source_region_start_, full_source_region_end_,
                                  source_fade_in_duration_, source_fade_out_duration_};
  const double bottom = height();
  const QPen bar_pen(waveform_color_);
  const QPen clipping_pen{QColor::fromRgba(clipping_color)};
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const double time = timeline::waveform_column_time(i, pixels_per_second_, source_region_start_);
    const float level =
        timeline::waveform_column_level(columns[i], timeline::fade_gain(time, fades));
    const std::optional<timeline::WaveformBar> bar = timeline::waveform_bar(level, bottom);
    // A column without a bar is skipped rather than ending the loop, as later ones may have one.
    if (!bar) {
      continue;
    }
    // Column 5 is drawn at x = 5; y grows downwards, so the line starts at the item's height.
    const auto x = static_cast<double>(i);
    painter->setPen(bar->clipping ? clipping_pen : bar_pen);
    painter->drawLine(QPointF(x, bottom), QPointF(x, bar->top));
  }
}

}  // namespace vorrand::vexal
