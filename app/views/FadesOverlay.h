/*
 * Declares the fade overlay, whose whole state is seven numbers bound from QML. Writing a property
 * emits its notify signal, which the base class connects to `update()`, and the next paint gathers
 * the current values afresh. Nothing derived from them is cached.
 */
#pragma once

#include <QtQml/qqmlregistration.h>

#include "views/RepaintingItem.h"

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

// Shades the part of a clip above its fade-in and fade-out lines, over the clip's waveform.
// Repaints itself when a property or its size changes.
class FadesOverlay : public vorrand::vexal::RepaintingItem {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(double pixelsPerSecond MEMBER pixels_per_second_ NOTIFY pixelsPerSecondChanged REQUIRED)
  Q_PROPERTY(double sourceRegionStart MEMBER source_region_start_ NOTIFY sourceRegionStartChanged REQUIRED)
  Q_PROPERTY(double sourceRegionEnd MEMBER source_region_end_ NOTIFY sourceRegionEndChanged REQUIRED)
  Q_PROPERTY(double fullSourceRegionStart MEMBER full_source_region_start_ NOTIFY fullSourceRegionStartChanged REQUIRED)
  Q_PROPERTY(double fullSourceRegionEnd MEMBER full_source_region_end_ NOTIFY fullSourceRegionEndChanged REQUIRED)
  Q_PROPERTY(double sourceFadeInDuration MEMBER source_fade_in_duration_ NOTIFY sourceFadeInDurationChanged REQUIRED)
  Q_PROPERTY(double sourceFadeOutDuration MEMBER source_fade_out_duration_ NOTIFY sourceFadeOutDurationChanged REQUIRED)
  // clang-format on

 public:
  // The top byte of a `QRgb` is alpha, and 50 of 255 darkens the waveform by about 20 per cent. It
  // must be read with `QColor::fromRgba`, because the `QColor(QRgb)` constructor ignores alpha.
  static constexpr QRgb shade_color = 0x32000000;  // black, alpha 50

  explicit FadesOverlay(QQuickItem* parent = nullptr);

  void paint(QPainter* painter) override;

 signals:
  // These signals also drive repainting: a property added without a notify signal would change
  // without the overlay being redrawn.
  void pixelsPerSecondChanged();
  void sourceRegionStartChanged();
  void sourceRegionEndChanged();
  void fullSourceRegionStartChanged();
  void fullSourceRegionEndChanged();
  void sourceFadeInDurationChanged();
  void sourceFadeOutDurationChanged();

 private:
  timeline::FadeView CurrentView() const;
  void PaintFadeIn(QPainter* painter);
  void PaintFadeOut(QPainter* painter);

  // The zeros only hold until QML supplies the values, which are all marked required.
  double pixels_per_second_ = 0;
  double source_region_start_ = 0;
  double source_region_end_ = 0;
  double full_source_region_start_ = 0;
  double full_source_region_end_ = 0;
  double source_fade_in_duration_ = 0;
  double source_fade_out_duration_ = 0;
};

}  // namespace vorrand::vexal
