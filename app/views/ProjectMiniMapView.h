#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QQuickPaintedItem>

#include "timeline/TimelineMath.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// An overview of every clip of the project, one thin lane per track, read from the model on each
// paint. Repaints only when asked: update() always, refresh() when the picture would change.
class ProjectMiniMapView : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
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
  // Reads the model and repaints when what it shows differs from the last paint; answers whether
  // it asked for a repaint. Polled from QML, so an idle window draws nothing.
  Q_INVOKABLE bool refresh();

 signals:
  void projectChanged();

 private:
  // The clips' rectangles by how they are drawn.
  struct Picture {
    QList<timeline::Rect> normal;
    QList<timeline::Rect> selected;
    QList<timeline::Rect> recording;
    bool operator==(const Picture&) const = default;
  };

  Picture read_picture() const;

  ProjectViewModel* project_ = nullptr;
  Picture painted_;
};

}  // namespace vorrand::vexal
