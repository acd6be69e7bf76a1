/*
 * Paints the shading for a clip's fades as two filled polygons. `CurrentView` packs the QML
 * properties for the timeline functions, which work out the shapes from that and the item's size.
 */
#include "views/FadesOverlay.h"

#include <QPainter>
#include <QPolygonF>

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

namespace {

void fill(QPainter* painter, const std::optional<timeline::Quad>& quad) {
  // An absent shape is the normal way to say there is nothing to shade on that side.
  if (!quad) {
    return;
  }
  QPolygonF polygon;
  for (const timeline::Point& point : *quad) {
    polygon << QPointF(point.x, point.y);
  }
  painter->drawPolygon(polygon);
}

}  // namespace

FadesOverlay::FadesOverlay(QQuickItem* parent) : RepaintingItem(parent) {
  setAntialiasing(true);
}

void FadesOverlay::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing, true);
  // Without this, `drawPolygon` would also stroke an outline around the shade.
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor::fromRgba(shade_color));
  PaintFadeIn(painter);
  PaintFadeOut(painter);
}

timeline::FadeView FadesOverlay::CurrentView() const {
  // Filled by position: neighbouring doubles swapped by mistake would still compile.
  return {pixels_per_second_,
          source_region_start_,
          source_region_end_,
          {full_source_region_start_, full_source_region_end_, source_fade_in_duration_,
           source_fade_out_duration_}};
}

void FadesOverlay::PaintFadeIn(QPainter* painter) {
  fill(painter, timeline::fade_in_polygon(CurrentView(), width(), height()));
}

void FadesOverlay::PaintFadeOut(QPainter* painter) {
  fill(painter, timeline::fade_out_polygon(CurrentView(), width(), height()));
}

}  // namespace vorrand::vexal
