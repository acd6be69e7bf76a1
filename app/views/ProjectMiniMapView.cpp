/*
 * Draws a miniature of all clips and can tell whether that miniature is out of date.
 * `read_picture` turns the model into rectangles sorted by drawing style. `paint` stores and draws
 * the result, while `refresh` builds a fresh one and compares it with the stored copy.
 */
#include "views/ProjectMiniMapView.h"

#include <QList>
#include <QPainter>
#include <QRectF>

#include "kelto.h"

namespace vorrand::vexal {

namespace {

QRectF to_rect(const timeline::Rect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

void fill_all(QPainter* painter, const QList<timeline::Rect>& rects, QRgb color, bool edges) {
  for (const timeline::Rect& rect : rects) {
    painter->fillRect(to_rect(rect), QColor::fromRgba(color));
  }
  if (!edges) {
    return;
  }
  // Edges get a pass of their own after all fills, so that the fill of a neighbouring clip cannot
  // cover them.
  for (const timeline::Rect& rect : rects) {
    painter->fillRect(to_rect(timeline::mini_map_clip_edge(rect)),
                      QColor::fromRgba(ProjectMiniMapView::edge_color));
  }
}

}  // namespace

ProjectMiniMapView::ProjectMiniMapView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

ProjectMiniMapView::Picture ProjectMiniMapView::read_picture() const {
  Picture picture;
  if (project_ == nullptr) {
    return picture;
  }
  KeltoController* model = project_->GetModel();
  const std::uint64_t track_count = kelto_controller_get_number_of_tracks(model);
  const std::optional<timeline::MiniMapLayout> layout =
      timeline::mini_map_layout(width(), height(), project_->GetViewport()->GetEndOfProject(),
                                static_cast<std::int64_t>(track_count));
  // With no layout, as with no project, the picture is empty and nothing is drawn.
  if (!layout) {
    return picture;
  }
  for (std::uint64_t row = 0; row < track_count; ++row) {
    const auto track_id =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(model, row));
    const std::uint64_t clip_count = kelto_controller_get_number_of_clips(model, track_id);
    for (std::uint64_t index = 0; index < clip_count; ++index) {
      const auto clip_id =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(model, track_id, index));
      const KeltoAudioRegion region = kelto_clip_get_track_region(model, clip_id);
      const timeline::Rect rect = timeline::mini_map_clip(*layout, static_cast<std::int64_t>(row),
                                                          region.from_sec, region.to_sec);
      // Recording is tested first, so a clip that is both recording and selected is listed once,
      // as recording.
      if (kelto_clip_is_recording(model, clip_id)) {
        picture.recording.append(rect);
      } else if (kelto_clip_is_selected(model, clip_id)) {
        picture.selected.append(rect);
      } else {
        picture.normal.append(rect);
      }
    }
  }
  return picture;
}

void ProjectMiniMapView::paint(QPainter* painter) {
  painted_ = read_picture();
  painter->setPen(Qt::NoPen);
  // Later groups cover earlier ones where clips overlap: selected over normal, recording over
  // both.
  fill_all(painter, painted_.normal, clip_color, true);
  fill_all(painter, painted_.selected, selected_clip_color, true);
  fill_all(painter, painted_.recording, recording_clip_color, false);
}

bool ProjectMiniMapView::refresh() {
  // `painted_` changes only in `paint`, so repeated calls keep answering true until the repaint
  // has happened.
  if (read_picture() == painted_) {
    return false;
  }
  update();
  return true;
}

}  // namespace vorrand::vexal
