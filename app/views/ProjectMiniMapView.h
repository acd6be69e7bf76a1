#pragma once

#include <QQuickPaintedItem>

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// An overview of every clip of the project, one thin lane per track, read from the model on each
// paint. Repaints only when asked (update()).
class ProjectMiniMapView : public QQuickPaintedItem {
  Q_OBJECT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project MEMBER project_ NOTIFY projectChanged REQUIRED)
  // clang-format on

 public:
  static constexpr QRgb clip_color = 0xff5063e7;
  static constexpr QRgb selected_clip_color = 0xff54cd7a;
  static constexpr QRgb recording_clip_color = 0xffff6e6e;
  // The background, drawn at each clip's right edge so that adjacent clips stay apart.
  static constexpr QRgb edge_color = 0xff18171c;

  explicit ProjectMiniMapView(QQuickItem* parent = nullptr);

  void paint(QPainter* painter) override;

 signals:
  void projectChanged();

 private:
  ProjectViewModel* project_ = nullptr;
};

}  // namespace vorrand::vexal
