#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QString>
#include "views/RepaintingItem.h"

namespace vorrand::vexal {

// The time ruler and the grid behind the tracks: a labelled line at least every 120 pixels on a
// round time, with minor lines between. Repaints itself when a property or its size changes.
class TimeRulerView : public vorrand::vexal::RepaintingItem {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(double offsetX MEMBER offset_x_ NOTIFY offsetXChanged REQUIRED)
  Q_PROPERTY(double visibleStart MEMBER visible_start_ NOTIFY visibleStartChanged REQUIRED)
  Q_PROPERTY(double visibleEnd MEMBER visible_end_ NOTIFY visibleEndChanged REQUIRED)
  Q_PROPERTY(double pixelsPerSecond MEMBER pixels_per_second_ NOTIFY pixelsPerSecondChanged REQUIRED)
  Q_PROPERTY(QFont textFont MEMBER text_font_ NOTIFY textFontChanged)
  Q_PROPERTY(QColor baseColor MEMBER base_color_ NOTIFY baseColorChanged)
  Q_PROPERTY(QColor textColor MEMBER text_color_ NOTIFY textColorChanged)
  // clang-format on

 public:
  explicit TimeRulerView(QQuickItem* parent = nullptr);

  void paint(QPainter* painter) override;
  // A label for `milliseconds` (the name is historical): "HH:MM:SS", or "HH:MM:SS.mmm" off the
  // whole second.
  Q_INVOKABLE QString secondsToFormattedString(double milliseconds) const;

 signals:
  void offsetXChanged();
  void visibleStartChanged();
  void visibleEndChanged();
  void pixelsPerSecondChanged();
  void textFontChanged();
  void baseColorChanged();
  void textColorChanged();

 private:
  double offset_x_ = 0;
  double visible_start_ = 0;
  double visible_end_ = 0;
  double pixels_per_second_ = 0;
  QFont text_font_;
  QColor base_color_{Qt::white};
  QColor text_color_{Qt::white};
};

}  // namespace vorrand::vexal
