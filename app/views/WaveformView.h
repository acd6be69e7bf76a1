#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QString>
#include "views/RepaintingItem.h"

#include "orvo.h"
#include "shell/QmlAudioEngine.h"

namespace vorrand::vexal {

// A clip's audio (or the master output's) as one bar per pixel column, rising from the bottom on
// a decibel scale and scaled by the clip's fades. Repaints itself when a property or its size
// changes.
class WaveformView : public vorrand::vexal::RepaintingItem {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::QmlAudioEngine* audioEngine MEMBER audio_engine_ NOTIFY audioEngineChanged REQUIRED)
  Q_PROPERTY(QString sourceAudioId MEMBER source_audio_id_ NOTIFY sourceAudioIdChanged REQUIRED)
  Q_PROPERTY(double sourceRegionStart MEMBER source_region_start_ NOTIFY sourceRegionStartChanged REQUIRED)
  Q_PROPERTY(double sourceRegionEnd MEMBER source_region_end_ NOTIFY sourceRegionEndChanged REQUIRED)
  Q_PROPERTY(double pixelsPerSecond MEMBER pixels_per_second_ NOTIFY pixelsPerSecondChanged REQUIRED)
  Q_PROPERTY(double fullSourceRegionStart MEMBER full_source_region_start_ NOTIFY fullSourceRegionStartChanged REQUIRED)
  Q_PROPERTY(double fullSourceRegionEnd MEMBER full_source_region_end_ NOTIFY fullSourceRegionEndChanged REQUIRED)
  Q_PROPERTY(double sourceFadeInDuration MEMBER source_fade_in_duration_ NOTIFY sourceFadeInDurationChanged REQUIRED)
  Q_PROPERTY(double sourceFadeOutDuration MEMBER source_fade_out_duration_ NOTIFY sourceFadeOutDurationChanged REQUIRED)
  Q_PROPERTY(QColor waveformColor MEMBER waveform_color_ NOTIFY waveformColorChanged)
  // The file could not be read: hatched instead of a silent, empty body.
  Q_PROPERTY(bool missing MEMBER missing_ NOTIFY missingChanged)
  // clang-format on

 public:
  // Columns that reach full scale.
  static constexpr QRgb clipping_color = 0xffffdd5c;
  // The hatching of a missing file's clip.
  static constexpr QRgb missing_color = 0xffd9534f;

  explicit WaveformView(QQuickItem* parent = nullptr);

  void paint(QPainter* painter) override;
  // One (min, max) pair per pixel column of the shown region, padded with silence to the item's
  // width while the audio is still loading; empty when nothing can be drawn.
  QList<OrvoDecimatedSample> FetchDecimatedData();

 signals:
  void audioEngineChanged();
  void sourceAudioIdChanged();
  void sourceRegionStartChanged();
  void sourceRegionEndChanged();
  void pixelsPerSecondChanged();
  void fullSourceRegionStartChanged();
  void fullSourceRegionEndChanged();
  void sourceFadeInDurationChanged();
  void sourceFadeOutDurationChanged();
  void waveformColorChanged();
  void missingChanged();

 private:
  QmlAudioEngine* audio_engine_ = nullptr;
  QString source_audio_id_;
  double source_region_start_ = 0;
  double source_region_end_ = 0;
  double pixels_per_second_ = 0;
  double full_source_region_start_ = 0;
  double full_source_region_end_ = 0;
  double source_fade_in_duration_ = 0;
  double source_fade_out_duration_ = 0;
  QColor waveform_color_{Qt::white};
  bool missing_ = false;
};

}  // namespace vorrand::vexal
