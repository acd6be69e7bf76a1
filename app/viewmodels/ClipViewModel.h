#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <cstdint>

#include "kelto.h"

namespace vorrand::vexal {

class ProjectViewModel;

// One clip of a track's clip list. Every read goes to the model. UI thread only.
class ClipViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A clip list makes its clips.")
  // clang-format off
  Q_PROPERTY(int clipId READ GetClipId NOTIFY clipIdChanged)
  Q_PROPERTY(QString sourceAudioId READ GetSourceAudioId NOTIFY sourceAudioIdChanged)
  Q_PROPERTY(double sourceAudioDuration READ GetSourceAudioDuration NOTIFY sourceAudioDurationChanged)
  Q_PROPERTY(double sourceRegionStart READ GetSourceRegionStart NOTIFY sourceRegionStartChanged)
  Q_PROPERTY(double sourceRegionEnd READ GetSourceRegionEnd NOTIFY sourceRegionEndChanged)
  Q_PROPERTY(double trackRegionStart READ GetTrackRegionStart NOTIFY trackRegionStartChanged)
  Q_PROPERTY(double trackRegionEnd READ GetTrackRegionEnd NOTIFY trackRegionEndChanged)
  Q_PROPERTY(double fadeInDuration READ GetFadeInDuration NOTIFY fadeInDurationChanged)
  Q_PROPERTY(double fadeOutDuration READ GetFadeOutDuration NOTIFY fadeOutDurationChanged)
  Q_PROPERTY(bool isSelected READ GetIsSelected NOTIFY isSelectedChanged)
  Q_PROPERTY(bool isRecording READ GetIsRecording NOTIFY isRecordingChanged)
  // clang-format on

 public:
  // The fade length a reset goes back to.
  static constexpr double default_fade_duration = 0.003;

  // The project is kept to refresh its undo state after a fade change.
  ClipViewModel(int clip_id, ProjectViewModel& project, QObject* parent = nullptr);

  int GetClipId() const { return clip_id_; }
  QString GetSourceAudioId() const;
  double GetSourceAudioDuration() const;
  double GetSourceRegionStart() const;
  double GetSourceRegionEnd() const;
  double GetTrackRegionStart() const;
  double GetTrackRegionEnd() const;
  double GetFadeInDuration() const;
  double GetFadeOutDuration() const;
  bool GetIsSelected() const;
  bool GetIsRecording() const;

  // Announces that every changeable property may have changed.
  Q_INVOKABLE void update();
  Q_INVOKABLE void adjustFadeIn(double duration);
  Q_INVOKABLE void resetFadeIn();
  Q_INVOKABLE void adjustFadeOut(double duration);
  Q_INVOKABLE void resetFadeOut();

 signals:
  void clipIdChanged();
  void sourceAudioIdChanged();
  void sourceAudioDurationChanged();
  void sourceRegionStartChanged();
  void sourceRegionEndChanged();
  void trackRegionStartChanged();
  void trackRegionEndChanged();
  void fadeInDurationChanged();
  void fadeOutDurationChanged();
  void isSelectedChanged();
  void isRecordingChanged();

 private:
  std::uint64_t Id() const { return static_cast<std::uint64_t>(clip_id_); }

  int clip_id_;
  KeltoController* controller_;
  ProjectViewModel& project_;
};

}  // namespace vorrand::vexal
