#include "viewmodels/ClipViewModel.h"

#include "shell/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ClipViewModel::ClipViewModel(int clip_id, ProjectViewModel& project, QObject* parent)
    : QObject(parent), clip_id_(clip_id), controller_(project.GetModel()), project_(project) {}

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
}

void ClipViewModel::adjustFadeIn(double duration) {
  kelto_controller_update_clip_fade_in(controller_, Id(), duration);
  emit fadeInDurationChanged();
  // A fade change is an undo step of the model.
  project_.UpdateUndoRedoState();
}

void ClipViewModel::resetFadeIn() {
  adjustFadeIn(default_fade_duration);
}

void ClipViewModel::adjustFadeOut(double duration) {
  kelto_controller_update_clip_fade_out(controller_, Id(), duration);
  emit fadeOutDurationChanged();
  project_.UpdateUndoRedoState();
}

void ClipViewModel::resetFadeOut() {
  adjustFadeOut(default_fade_duration);
}

}  // namespace vorrand::vexal
