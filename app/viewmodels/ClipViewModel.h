#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QString>

#include <cstdint>

#include "kelto.h"

namespace vorrand::vexal {

class ClipListViewModel;
class ProjectViewModel;

// One clip of a track's clip list. Every read goes to the model. It also runs the clip's
// gestures: moving the selected clips by the title strip, trimming an edge and dragging a fade,
// each previewed while the pointer moves and committed to the model on release. UI thread only.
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
  // Its audio file could not be read: it stays silent and is drawn as missing.
  Q_PROPERTY(bool isAudioMissing READ GetIsAudioMissing NOTIFY isAudioMissingChanged)
  // The move the model permits while the selected clips (this one among them) are dragged.
  Q_PROPERTY(double moveTimeOffset READ GetMoveTimeOffset NOTIFY moveOffsetChanged)
  Q_PROPERTY(int moveTrackOffset READ GetMoveTrackOffset NOTIFY moveOffsetChanged)
  // How far a trim drags the edges, in seconds of source.
  Q_PROPERTY(double trimStartOffset READ GetTrimStartOffset NOTIFY trimOffsetChanged)
  Q_PROPERTY(double trimEndOffset READ GetTrimEndOffset NOTIFY trimOffsetChanged)
  // The length a fade handle's drag gives its fade.
  Q_PROPERTY(double draggedFadeDuration READ GetDraggedFadeDuration NOTIFY draggedFadeDurationChanged)
  // clang-format on

 public:
  // The fade length a reset goes back to.
  static constexpr double default_fade_duration = 0.003;

  // The project is kept to refresh its undo state after a fade change, to move the selected clips
  // and for the zoom its gestures are measured in; `list`, the clip's track's list, commits moves
  // and trims (without it they are only previewed).
  ClipViewModel(int clip_id, ProjectViewModel& project, ClipListViewModel* list = nullptr,
                QObject* parent = nullptr);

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
  bool GetIsAudioMissing() const;
  double GetMoveTimeOffset() const { return move_time_offset_; }
  int GetMoveTrackOffset() const { return move_track_offset_; }
  double GetTrimStartOffset() const { return trim_start_offset_; }
  double GetTrimEndOffset() const { return trim_end_offset_; }
  double GetDraggedFadeDuration() const { return dragged_fade_duration_; }

  // Announces that every changeable property may have changed.
  Q_INVOKABLE void update();
  Q_INVOKABLE void adjustFadeIn(double duration);
  Q_INVOKABLE void resetFadeIn();
  Q_INVOKABLE void adjustFadeOut(double duration);
  Q_INVOKABLE void resetFadeOut();

  // The title strip's drag, in scene coordinates since the strip moves with the clips. The press
  // (at `press_y` in the clip, which is `clip_height` tall) selects the clip unless it is selected;
  // each move asks the model how far the selected clips may go; the release commits what the
  // model last permitted, or, without a drag, selects the clip alone.
  Q_INVOKABLE void beginMove(QPointF scene_point, double press_y, double clip_height);
  Q_INVOKABLE void updateMove(QPointF scene_point);
  Q_INVOKABLE void finishMove();
  // An edge's drag by the pointer's scene x. The press selects the clip unless it is selected; the
  // release commits a trim that changed the clip (a click leaves no undo step).
  Q_INVOKABLE void beginTrim(bool start_edge, double scene_x);
  Q_INVOKABLE void updateTrim(double scene_x);
  Q_INVOKABLE void finishTrim(double scene_x);
  // A fade handle's drag by the pointer's scene x; a fade-out grows leftwards. The release commits
  // a length other than the clip's.
  Q_INVOKABLE void beginFade(bool fade_in, double scene_x);
  Q_INVOKABLE void updateFade(double scene_x);
  Q_INVOKABLE void finishFade(double scene_x);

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
  void isAudioMissingChanged();
  void moveOffsetChanged();
  void trimOffsetChanged();
  void draggedFadeDurationChanged();

 private:
  struct MoveGesture {
    bool active = false;
    bool dragged = false;
    QPointF press;
    double press_y = 0;
    double clip_height = 0;
  };
  struct TrimGesture {
    bool active = false;
    bool start_edge = true;
    double press_x = 0;
  };
  struct FadeGesture {
    bool active = false;
    bool fade_in = true;
    double press_x = 0;
    double at_start = 0;
  };

  std::uint64_t Id() const { return static_cast<std::uint64_t>(clip_id_); }
  double PixelsPerSecond() const;
  void SelectUnlessSelected();
  void ShowMove(double seconds, int tracks);
  void ShowTrim(double start_offset, double end_offset);
  void ShowDraggedFade(double duration);

  int clip_id_;
  KeltoController* controller_;
  ProjectViewModel& project_;
  ClipListViewModel* list_;
  double move_time_offset_ = 0;
  int move_track_offset_ = 0;
  double trim_start_offset_ = 0;
  double trim_end_offset_ = 0;
  double dragged_fade_duration_ = 0;
  MoveGesture move_;
  TrimGesture trim_;
  FadeGesture fade_;
};

}  // namespace vorrand::vexal
