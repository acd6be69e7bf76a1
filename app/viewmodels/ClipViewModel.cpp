/*
 * Presents one clip to QML and turns pointer drags on it into edits. Clip data is read from the
 * controller on each call; the object itself holds just the previews and the state of the move,
 * trim and fade gestures. Each gesture runs begin, update, finish, and an update or finish without
 * a begin is ignored. Moves are previewed by way of the project, so that all selected clips
 * follow, and are committed through the clip list, as trims are. Fades go straight to the project
 * as edits.
 */
#include "viewmodels/ClipViewModel.h"

#include "support/OwningCString.h"
#include "timeline/TimelineMath.h"
#include "viewmodels/ClipListViewModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ClipViewModel::ClipViewModel(int clip_id, ProjectViewModel& project, ClipListViewModel* list,
                             QObject* parent)
    : QObject(parent),
      clip_id_(clip_id),
      controller_(project.GetModel()),
      project_(project),
      list_(list) {
  // Every selected clip previews the move that one of them is dragged by.
  connect(&project_, &ProjectViewModel::selectedClipsMoved, this,
          [this](double seconds, int tracks, bool released) {
            // The release reaches unselected clips too, and clearing the offsets puts each clip
            // back at its place in the model. A clip that is deselected during a drag drops its
            // preview at the next move.
            if (released || !GetIsSelected()) {
              ShowMove(0, 0);
            } else {
              ShowMove(seconds, tracks);
            }
          });
  // Whether audio is missing depends on the session's files and not on the clip, so it can change
  // without an edit that would call update().
  connect(project_.GetMissingAudio(), &MissingAudioViewModel::filesChanged, this,
          &ClipViewModel::isAudioMissingChanged);
}

QString ClipViewModel::GetSourceAudioId() const {
  return q_string_from_owning_c_string(kelto_clip_get_source_audio_id(controller_, Id()),
                                       kelto_c_string_release);
}

double ClipViewModel::GetSourceAudioDuration() const {
  return kelto_clip_get_source_audio_duration(controller_, Id());
}

double ClipViewModel::GetSourceRegionStart() const {
  return kelto_clip_get_source_region(controller_, Id()).from_sec;
}

double ClipViewModel::GetSourceRegionEnd() const {
  return kelto_clip_get_source_region(controller_, Id()).to_sec;
}

double ClipViewModel::GetTrackRegionStart() const {
  return kelto_clip_get_track_region(controller_, Id()).from_sec;
}

double ClipViewModel::GetTrackRegionEnd() const {
  return kelto_clip_get_track_region(controller_, Id()).to_sec;
}

double ClipViewModel::GetFadeInDuration() const {
  return kelto_clip_get_fade_in_duration(controller_, Id());
}

double ClipViewModel::GetFadeOutDuration() const {
  return kelto_clip_get_fade_out_duration(controller_, Id());
}

bool ClipViewModel::GetIsSelected() const {
  return kelto_clip_is_selected(controller_, Id());
}

bool ClipViewModel::GetIsRecording() const {
  return kelto_clip_is_recording(controller_, Id());
}

bool ClipViewModel::GetIsAudioMissing() const {
  return project_.session().IsAudioMissing(GetSourceAudioId().toStdString());
}

void ClipViewModel::update() {
  emit sourceAudioIdChanged();
  emit sourceRegionStartChanged();
  emit sourceRegionEndChanged();
  emit trackRegionStartChanged();
  emit trackRegionEndChanged();
  emit fadeInDurationChanged();
  emit fadeOutDurationChanged();
  emit isSelectedChanged();
  emit isRecordingChanged();
  emit isAudioMissingChanged();
}

void ClipViewModel::adjustFadeIn(double duration) {
  project_.Apply(edit::SetFadeIn{Id(), duration});
}

void ClipViewModel::resetFadeIn() {
  adjustFadeIn(default_fade_duration);
}

void ClipViewModel::adjustFadeOut(double duration) {
  project_.Apply(edit::SetFadeOut{Id(), duration});
}

void ClipViewModel::resetFadeOut() {
  adjustFadeOut(default_fade_duration);
}

double ClipViewModel::PixelsPerSecond() const {
  return project_.GetViewport()->GetPixelsPerSecond();
}

// Leaves an existing selection alone, because a press on one of several selected clips may start a
// drag of them all. finishMove narrows the selection if it turns out to be a click.
void ClipViewModel::SelectUnlessSelected() {
  if (!GetIsSelected() && list_ != nullptr) {
    list_->selectClip(clip_id_);
  }
}

// Comparing first keeps QML from re-evaluating its bindings on pointer moves that leave the
// permitted offset as it was.
void ClipViewModel::ShowMove(double seconds, int tracks) {
  if (seconds != move_time_offset_ || tracks != move_track_offset_) {
    move_time_offset_ = seconds;
    move_track_offset_ = tracks;
    emit moveOffsetChanged();
  }
}

void ClipViewModel::ShowTrim(double start_offset, double end_offset) {
  if (start_offset != trim_start_offset_ || end_offset != trim_end_offset_) {
    trim_start_offset_ = start_offset;
    trim_end_offset_ = end_offset;
    emit trimOffsetChanged();
  }
}

void ClipViewModel::ShowDraggedFade(double duration) {
  if (duration != dragged_fade_duration_) {
    dragged_fade_duration_ = duration;
    emit draggedFadeDurationChanged();
  }
}

void ClipViewModel::beginMove(QPointF scene_point, double press_y, double clip_height) {
  SelectUnlessSelected();
  move_ = {true, false, scene_point, press_y, clip_height};
}

void ClipViewModel::updateMove(QPointF scene_point) {
  const QPointF distance = scene_point - move_.press;
  // The threshold counts only until the drag has begun. After that, moving back close to the press
  // still updates the preview, so the clips can return to where they started.
  if (!move_.active ||
      (!move_.dragged && !timeline::is_past_drag_start(distance.x(), distance.y()))) {
    return;
  }
  move_.dragged = true;
  const double seconds = timeline::drag_time_offset(0, distance.x(), PixelsPerSecond());
  // The pointer's height is expressed relative to the clip as it lay at the press: pressed 10
  // pixels down and moved 60 further gives 70. The track offset now shown goes in as well, so the
  // result may depend on where the clips already are.
  const std::int64_t tracks =
      timeline::drag_track_offset(move_track_offset_, move_.press_y + distance.y(),
                                  move_.clip_height, timeline::track_row_height);
  // The offsets are not stored here. They come back through selectedClipsMoved, which sets them on
  // this clip along with the other selected ones.
  project_.requestMoveSelectedClips(seconds, static_cast<int>(tracks), false);
}

void ClipViewModel::finishMove() {
  if (!move_.active) {
    return;
  }
  const bool dragged = move_.dragged;
  // Ends the gesture before anything is selected or committed, so a late updateMove or a second
  // finishMove returns at once.
  move_ = {};
  if (!dragged) {
    // A click on a clip of a larger selection selects it alone.
    if (list_ != nullptr) {
      list_->selectClip(clip_id_);
    }
    return;
  }
  // Commit what the model last permitted, not what the pointer asked for: past the last track
  // the clips still move in time. The commit rebuilds the list, this item with it.
  const int tracks = move_track_offset_;
  // Both offsets must be copied before the next call, as its released signal makes ShowMove reset
  // them to zero. After the commit no member may be used, because this object may be gone.
  const double seconds = move_time_offset_;
  project_.requestMoveSelectedClips(0, 0, true);
  if ((tracks != 0 || seconds != 0) && list_ != nullptr) {
    list_->shiftSelectedClips(tracks, seconds);
  }
}

void ClipViewModel::beginTrim(bool start_edge, double scene_x) {
  SelectUnlessSelected();
  trim_ = {true, start_edge, scene_x};
}

void ClipViewModel::updateTrim(double scene_x) {
  if (!trim_.active) {
    return;
  }
  // Measured from the press and not from the last update, so rounding does not add up. At 100
  // pixels per second, a press at 300 and a pointer at 350 give 0.5 seconds.
  const double seconds = (scene_x - trim_.press_x) / PixelsPerSecond();
  const KeltoAudioRegion source = kelto_clip_get_source_region(controller_, Id());
  if (trim_.start_edge) {
    ShowTrim(
        timeline::trim_start_offset(seconds, source.from_sec, source.to_sec, GetTrackRegionStart()),
        trim_end_offset_);
  } else {
    // The edge that is not being dragged keeps its offset. The limits come from the model's
    // regions, which stay unchanged until the release.
    ShowTrim(trim_start_offset_, timeline::trim_end_offset(seconds, source.from_sec, source.to_sec,
                                                           GetSourceAudioDuration()));
  }
}

void ClipViewModel::finishTrim(double scene_x) {
  if (!trim_.active) {
    return;
  }
  // Takes in the final pointer position. This has to precede clearing trim_, since updateTrim does
  // nothing once the gesture is inactive.
  updateTrim(scene_x);
  trim_ = {};
  // The new region is worked out while the offsets still stand, as ShowTrim(0, 0) below wipes
  // them. A clip from 4 to 10 seconds with a start offset of 0.5 becomes 4.5 to 10.
  const double start = GetTrackRegionStart() + trim_start_offset_;
  const double end = GetTrackRegionEnd() + trim_end_offset_;
  const bool changed = trim_start_offset_ != 0 || trim_end_offset_ != 0;
  ShowTrim(0, 0);
  // A click on an edge changes nothing and leaves no undo step.
  if (changed && list_ != nullptr) {
    list_->adjustClipRegion(clip_id_, start, end);
  }
}

void ClipViewModel::beginFade(bool fade_in, double scene_x) {
  const double at_start = fade_in ? GetFadeInDuration() : GetFadeOutDuration();
  // The length at the press is both the base that updateFade adds to and the value finishFade
  // compares with to detect a change.
  fade_ = {true, fade_in, scene_x, at_start};
  ShowDraggedFade(at_start);
}

void ClipViewModel::updateFade(double scene_x) {
  if (!fade_.active) {
    return;
  }
  // The sign is turned for a fade-out so that a positive distance lengthens either fade. With a
  // press at 500 and the pointer at 480, a fade-out grows by 20 pixels, or 0.2 seconds at 100
  // pixels per second.
  const double pixels = fade_.fade_in ? scene_x - fade_.press_x : fade_.press_x - scene_x;
  ShowDraggedFade(timeline::dragged_fade_duration(fade_.at_start, pixels / PixelsPerSecond()));
}

void ClipViewModel::finishFade(double scene_x) {
  if (!fade_.active) {
    return;
  }
  updateFade(scene_x);
  // The copy keeps the side and the starting length for use after fade_ has been cleared.
  const FadeGesture fade = fade_;
  fade_ = {};
  if (dragged_fade_duration_ == fade.at_start) {
    return;
  }
  if (fade.fade_in) {
    adjustFadeIn(dragged_fade_duration_);
  } else {
    adjustFadeOut(dragged_fade_duration_);
  }
}

}  // namespace vorrand::vexal
