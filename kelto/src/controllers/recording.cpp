// The model's side of a recording: a clip that grows with the playhead and becomes one undo
// step when the recording stops.

#include <string>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {

using namespace models;

namespace {

// Start and stop must build the same key for their steps to be joined; a clip with id 7 gives
// "recording_7".
std::string recording_key(ClipId id) {
  return "recording_" + std::to_string(id.value);
}

}  // namespace

void ProjectController::start_recording(std::string audio_id) {
  // A second start during a recording is ignored, as is a start with no armed track. With several
  // armed tracks, the first one found is used.
  if (recording_) {
    return;
  }
  const Track* armed = nullptr;
  for (const auto& [id, track] : data().tracks()) {
    if (track.is_armed_for_recording) {
      armed = &track;
      break;
    }
  }
  if (armed == nullptr) {
    return;
  }
  deselect_all_clips();
  const ClipId id = data().next_id<ClipId>();
  recording_ = RecordingInfo{armed->id, id};
  const double playhead = data().project().playhead_position_in_seconds();
  // Not final, so the inverse of adding the clip is held back and no undo step exists while
  // recording.
  operations_.execute(Continue{recording_key(id), false,
                               Operation{ClipAdd{Clip{.id = id,
                                                      .track_id = armed->id,
                                                      .source_audio_id = std::move(audio_id),
                                                      .source_region = {0, 0},
                                                      .track_region = {playhead, playhead},
                                                      .is_recording = true}}}});
}

std::optional<ClipId> ProjectController::update_recording_process() {
  // The clip is looked up again on each call because it may have been removed since the last one.
  Clip* clip = recording_ ? data().get_clip(recording_->clip_id) : nullptr;
  if (clip == nullptr) {
    return std::nullopt;
  }
  const double playhead = data().project().playhead_position_in_seconds();
  // Must come before the track end is moved, since it adds the distance from the old end. A clip
  // started at 5 with the playhead now at 8 gets source 0 to 3 and track 5 to 8.
  clip->source_region.to_sec += playhead - clip->track_region.to_sec;
  clip->track_region.to_sec = playhead;
  clip->source_audio_duration = clip->source_region.duration();
  return clip->id;
}

bool ProjectController::stop_recording() {
  // Cleared first, so the recording is over even when its clip no longer exists.
  const std::optional<RecordingInfo> recording = std::exchange(recording_, std::nullopt);
  Clip* clip = recording ? data().get_clip(recording->clip_id) : nullptr;
  if (clip == nullptr) {
    return false;
  }
  clip->is_recording = false;
  // The final step cuts away whatever the new clip overlaps on its track and joins the held step,
  // so one undo removes the recording and restores the clips it covered.
  operations_.execute(
      Continue{recording_key(clip->id), true, Operation{ClipConsolidate{clip->id}}});
  return true;
}

}  // namespace kelto::controllers
