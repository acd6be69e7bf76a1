// The project view model's editing commands, clipboard, undo and redo. Nothing here pushes to
// the engine's sequence directly: the model flags the change and the next tick rebuilds it.

#include <algorithm>
#include <memory>
#include <vector>

#include "viewmodels/ClipViewModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// Compares the model's answers with the cached ones and signals only those that flipped. A command
// that changes the history has to call this afterwards, or the cached flags go stale.
void ProjectViewModel::UpdateUndoRedoState() {
  const bool can_redo = kelto_controller_can_redo(&controller_);
  if (can_redo != can_redo_) {
    can_redo_ = can_redo;
    emit canRedoChanged();
  }
  const bool can_undo = kelto_controller_can_undo(&controller_);
  if (can_undo != can_undo_) {
    can_undo_ = can_undo;
    emit canUndoChanged();
  }
}

// Unlike the undo state, nothing is cached here, so both signals go out on every call, whether or
// not the answers changed.
void ProjectViewModel::UpdateCopyPasteState() {
  emit canPasteChanged();
  emit hasSelectedClipsChanged();
}

void ProjectViewModel::deleteAllSelectedClips() {
  if (IsEngineRecording()) {
    return;
  }
  // The model is changed between the two reload signals, so listeners can prepare for clips that
  // are about to vanish and read the new set afterwards. The early return above comes first, so a
  // refused command never leaves the pair half sent.
  emit clipsWillReload({});
  kelto_controller_delete_all_selected_clips(&controller_);
  emit clipsDidReload({});
  emit hasSelectedClipsChanged();
  UpdateUndoRedoState();
}

// Allowed during recording, unlike the commands that alter clips: it touches only the selection.
// The undo flags are not refreshed here either.
void ProjectViewModel::deselectAllClips() {
  kelto_controller_deselect_all_clips(&controller_);
  emit clipsUpdated({});
  emit hasSelectedClipsChanged();
}

void ProjectViewModel::copySelectedClips() {
  if (IsEngineRecording()) {
    return;
  }
  // The false flag copies without removing; cutSelectedClips passes true to the same call. As the
  // clips stay, no reload signals are needed.
  kelto_controller_copy_clips_to_clipboard(&controller_, false);
  emit canPasteChanged();
}

void ProjectViewModel::cutSelectedClips() {
  if (IsEngineRecording()) {
    return;
  }
  emit clipsWillReload({});
  kelto_controller_copy_clips_to_clipboard(&controller_, true);
  emit clipsDidReload({});
  // A cut affects both answers at once: the clipboard has been filled and the selected clips are
  // gone.
  UpdateCopyPasteState();
  UpdateUndoRedoState();
}

void ProjectViewModel::pasteSelectedClips() {
  if (IsEngineRecording()) {
    return;
  }
  emit clipsWillReload({});
  // The returned duration is the distance the playhead moves below. With the playhead at 8.0 and a
  // duration of 1.5, the next paste starts at 9.5. During playback the playhead is left to run on.
  const double duration = kelto_controller_paste_clips_to_track(&controller_, playhead_position_);
  emit clipsDidReload({});
  UpdateCopyPasteState();
  UpdateUndoRedoState();
  if (!GetIsPlaying() && !IsEngineRecording()) {
    // Repeated pastes append one after another.
    MovePlayheadTo(playhead_position_ + duration);
  }
}

void ProjectViewModel::requestMoveSelectedClips(double offset_in_sec, int offset_in_index,
                                                bool released) {
  if (IsEngineRecording()) {
    return;
  }
  // The end of a drag is announced with zero offsets and the flag set, without asking the model
  // for a limit.
  if (released) {
    emit selectedClipsMoved(0.0, 0, true);
    return;
  }
  const double allowed_time =
      kelto_controller_shift_clip_offset_in_time(&controller_, offset_in_sec);
  const auto allowed_index =
      static_cast<int>(kelto_controller_shift_clip_offset_in_index(&controller_, offset_in_index));
  emit selectedClipsMoved(allowed_time, allowed_index, false);
}

// Covers rows 0 to count - 1. In a project without tracks the last row is -1, and SelectClips
// returns at once because row 0 is already past the end.
void ProjectViewModel::allClipsSelected() {
  SelectClips(0, static_cast<int>(kelto_controller_get_number_of_tracks(&controller_)) - 1, 0, -1,
              SelectionStyleClass::Mono);
}

// Rows outside the project are trimmed: with 4 tracks, a range of -2 to 9 becomes 0 to 3. A range
// that starts at row 4 or later changes nothing, while one that ends before it starts still
// reaches the model with an empty list of tracks.
void ProjectViewModel::SelectClips(int from_index, int to_index, double from_sec, double to_sec,
                                   SelectionStyleClass::Value style) {
  const auto count = static_cast<int>(kelto_controller_get_number_of_tracks(&controller_));
  if (IsEngineRecording() || from_index >= count) {
    return;
  }
  // The release function is the deleter, so the vector is freed however the method is left.
  const std::unique_ptr<KeltoU64Vector, decltype(&kelto_controller_u64_vector_release)> ids(
      kelto_controller_u64_vector_create(), &kelto_controller_u64_vector_release);
  // The model selects by track id, so each row is translated here. The loop's bounds keep the row
  // from being negative when it is cast to unsigned.
  for (int row = std::max(from_index, 0); row <= std::min(to_index, count - 1); ++row) {
    kelto_controller_u64_vector_add(
        ids.get(), static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(
                       &controller_, static_cast<std::uint64_t>(row))));
  }
  kelto_controller_select_clips(&controller_, ids.get(), static_cast<std::uint64_t>(style),
                                from_sec, to_sec);
  emit clipsUpdated({});
  emit hasSelectedClipsChanged();
}

void ProjectViewModel::selectedClipsCutAtPlayhead(bool should_selected) {
  if (IsEngineRecording()) {
    return;
  }
  // Splitting replaces clips, so it is announced as a reload and not as an update. The selection
  // signal follows because should_selected is passed on to the model and may alter what is
  // selected.
  emit clipsWillReload({});
  kelto_controller_split_clips_at(&controller_, playhead_position_, should_selected);
  emit clipsDidReload({});
  emit hasSelectedClipsChanged();
  UpdateUndoRedoState();
}

void ProjectViewModel::deleteSelectedChapter() {
  if (IsEngineRecording() || !kelto_controller_has_selected_chapters(&controller_)) {
    return;
  }
  // The ids are collected before anything is deleted. Deleting while walking by index could shift
  // the rest: with chapter 1 of three gone, the former chapter 2 would sit at index 1 and be
  // skipped.
  std::vector<std::uint64_t> selected;
  for (std::uint64_t i = 0; i < kelto_controller_get_number_of_chapters(&controller_); ++i) {
    const auto id =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&controller_, i));
    if (kelto_chapter_is_selected(&controller_, id)) {
      selected.push_back(id);
    }
  }
  emit chaptersWillReload();
  for (const std::uint64_t id : selected) {
    kelto_controller_delete_chapter(&controller_, id);
  }
  emit chaptersDidReload();
  emit hasSelectedChaptersChanged();
  UpdateUndoRedoState();
}

void ProjectViewModel::resetFadeOfSelectedClips(bool fade_in) {
  if (IsEngineRecording()) {
    return;
  }
  kelto_controller_set_fade_of_selected_clips(&controller_, fade_in,
                                              ClipViewModel::default_fade_duration);
  // The clips remain the same set and only their fades differ, so an update is enough and no
  // reload pair is sent.
  emit clipsUpdated({});
  UpdateUndoRedoState();
}

void ProjectViewModel::undo() {
  StepThroughHistory(&kelto_controller_undo);
}

void ProjectViewModel::redo() {
  StepThroughHistory(&kelto_controller_redo);
}

// Shared by undo and redo, which differ only in the function passed in. Since a step can touch any
// part of the project, it is announced as a change of the whole project, and the undo, paste and
// selection states are refreshed after it.
void ProjectViewModel::StepThroughHistory(void (*step)(KeltoController*)) {
  if (IsEngineRecording()) {
    return;
  }
  WillChangeProject();
  step(&controller_);
  DidChangeProject();
  UpdateUndoRedoState();
  UpdateCopyPasteState();
  // A step may restore an earlier master gain.
  orvo_audio_engine_set_master_output_gain(&engine_, static_cast<float>(GetMasterGain()));
  // Sent without comparing the old and new gain, so it also follows steps that left the gain
  // alone.
  emit masterGainChanged();
}

}  // namespace vorrand::vexal
