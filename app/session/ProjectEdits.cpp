// Each edit's model call and what it may touch. The model makes each call one undo step (or
// none, for selection and the clipboard); the session compares the rest before and after.

#include "session/ProjectEdits.h"

#include <algorithm>
#include <memory>

#include "session/ClipWalk.h"

namespace vorrand::vexal {

namespace {

// Joins several lambdas into one visitor for std::visit. A lambda that names an edit's type wins
// over the generic `const auto&` one, which therefore answers just for the edits not listed.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

std::uint64_t track_count(KeltoController& model) {
  return kelto_controller_get_number_of_tracks(&model);
}

// The model keeps clips per track and answers no owner for a clip: look it up.
std::int64_t track_of_clip(KeltoController& model, std::uint64_t clip) {
  // Stays -1 when no track holds the clip. The callback has no way to stop the walk, so a lookup
  // goes on after the match and costs a pass over the clips.
  std::int64_t owner = -1;
  for_each_clip(model, [&](std::uint64_t, std::uint64_t track, std::uint64_t id) {
    if (id == clip) {
      owner = static_cast<std::int64_t>(track);
    }
  });
  return owner;
}

// This helper and those after it build scopes from designated initialisers: the flags not named
// keep their defaults, so new_id is -1 and length 0 until the edit has run.
ProjectChange tracks() {
  return {.tracks = true};
}
ProjectChange track_states() {
  return {.track_states = true};
}
ProjectChange track_gains() {
  return {.track_gains = true};
}
ProjectChange all_clips() {
  return {.all_clips = true};
}
ProjectChange clip_states() {
  return {.clip_states = true};
}
ProjectChange chapters() {
  return {.chapters = true};
}
ProjectChange chapter_states() {
  return {.chapter_states = true};
}

// A narrower clip_states: the id in state_clips confines it to one clip, whereas clip_states()
// leaves the list empty, which stands for every clip. The cast is needed because braces refuse the
// narrowing from unsigned to signed.
ProjectChange state_of(std::uint64_t clip) {
  return {.clip_states = true, .state_clips = {static_cast<std::int64_t>(clip)}};
}

// Takes the result of track_of_clip as it is: for an unknown clip the list becomes {-1}, which
// matches no real track id but still makes the change non-empty.
ProjectChange clips_of(std::int64_t track) {
  return {.clip_tracks = {track}};
}

// For undo and redo, whose scope is asked for before the step runs and which carry no hint of what
// that step holds. It therefore names whole lists instead of single tracks or clips.
ProjectChange everything() {
  return {
      .tracks = true, .all_clips = true, .chapters = true, .master_gain = true, .episode = true};
}

// Where a selection made elsewhere ends the other kind: a clip or track ends a chapter's, and a
// chapter ends the clips'.
ProjectChange with_chapter_states(ProjectChange change) {
  change.chapter_states = true;
  return change;
}

// Visitor that maps each edit to its scope without changing the model. It has no generic overload,
// so a new alternative in ProjectEdit does not compile until it gets a line here, and another in
// Run. What an overload answers must cover the calls that Run makes for the same edit, including
// side effects such as ending a selection.
struct Scope {
  KeltoController& model;

  ProjectChange operator()(const edit::AddTrack&) const { return tracks(); }
  ProjectChange operator()(const edit::SwapTracks&) const { return tracks(); }
  ProjectChange operator()(const edit::DeleteTrack&) const { return tracks(); }
  ProjectChange operator()(const edit::RenameTrack&) const { return track_states(); }
  // Run also deselects the chapter for this edit, so the chapters' states belong to the scope.
  ProjectChange operator()(const edit::SelectTrack&) const {
    return with_chapter_states(track_states());
  }
  ProjectChange operator()(const edit::ArmTrack&) const { return track_states(); }
  ProjectChange operator()(const edit::ToggleMute&) const { return track_states(); }
  ProjectChange operator()(const edit::ToggleSolo&) const { return track_states(); }
  ProjectChange operator()(const edit::SetInputGain&) const { return track_gains(); }
  ProjectChange operator()(const edit::SetOutputGain&) const { return track_gains(); }
  ProjectChange operator()(const edit::SelectClip&) const {
    return with_chapter_states(clip_states());
  }
  ProjectChange operator()(const edit::SelectClips&) const { return clip_states(); }
  ProjectChange operator()(const edit::SelectAllClips&) const { return clip_states(); }
  ProjectChange operator()(const edit::DeselectAllClips&) const { return clip_states(); }
  // An edit that names a clip but not its track looks the owner up, so that the scope stays at one
  // track's clip list instead of all of them.
  ProjectChange operator()(const edit::AdjustClipRegion& e) const {
    return clips_of(track_of_clip(model, e.clip));
  }
  ProjectChange operator()(const edit::CutClipByRegion& e) const {
    return clips_of(track_of_clip(model, e.clip));
  }
  // A shift can carry clips to other rows as well as in time, so both the tracks they leave and
  // those they reach are concerned; the scope takes in every track.
  ProjectChange operator()(const edit::ShiftSelectedClips&) const { return all_clips(); }
  // The owner can be found only while the clip still exists, which is why the scope has to be
  // taken before the edit runs.
  ProjectChange operator()(const edit::DeleteClip& e) const {
    return clips_of(track_of_clip(model, e.clip));
  }
  ProjectChange operator()(const edit::DeleteSelectedClips&) const { return all_clips(); }
  ProjectChange operator()(const edit::RemoveGap&) const { return clip_states(); }
  ProjectChange operator()(const edit::SetFadeIn& e) const { return state_of(e.clip); }
  ProjectChange operator()(const edit::SetFadeOut& e) const { return state_of(e.clip); }
  ProjectChange operator()(const edit::SetFadeOfSelectedClips&) const { return clip_states(); }
  ProjectChange operator()(const edit::SplitClipsAt&) const { return all_clips(); }
  // The edit names a row, while scopes hold track ids. The id is asked for only when the row
  // exists: with 3 tracks, row 2 gives the third track's id, and row 3 gives an empty scope.
  ProjectChange operator()(const edit::ImportClip& e) const {
    return e.row < track_count(model)
               ? clips_of(static_cast<std::int64_t>(track_id_at(model, e.row)))
               : ProjectChange{};
  }
  ProjectChange operator()(const edit::CutRegion&) const { return all_clips(); }
  ProjectChange operator()(const edit::DeleteRegion&) const { return all_clips(); }
  // Copying leaves the project as it was. Whether a paste has become possible is the `clipboard`
  // flag, which belongs to the group found by comparison and not to the scope.
  ProjectChange operator()(const edit::CopyRegion&) const { return {}; }
  ProjectChange operator()(const edit::CopySelectedClips&) const { return {}; }
  ProjectChange operator()(const edit::CutSelectedClips&) const { return all_clips(); }
  ProjectChange operator()(const edit::Paste&) const { return all_clips(); }
  ProjectChange operator()(const edit::AddChapter&) const { return chapters(); }
  ProjectChange operator()(const edit::DeleteChapter&) const { return chapters(); }
  ProjectChange operator()(const edit::DeleteSelectedChapters&) const { return chapters(); }
  ProjectChange operator()(const edit::MoveChapter&) const { return chapter_states(); }
  ProjectChange operator()(const edit::RenameChapter&) const { return chapter_states(); }
  // The counterpart of SelectClip: Run deselects all clips when a chapter is selected, so clip
  // states are added to the chapter states. No state_clips are given, as any clip may have been
  // selected.
  ProjectChange operator()(const edit::SelectChapter&) const {
    ProjectChange change = chapter_states();
    change.clip_states = true;
    return change;
  }
  ProjectChange operator()(const edit::DeselectChapter&) const { return chapter_states(); }
  ProjectChange operator()(const edit::SetMasterGain&) const { return {.master_gain = true}; }
  ProjectChange operator()(const edit::Undo&) const { return everything(); }
  ProjectChange operator()(const edit::Redo&) const { return everything(); }
  ProjectChange operator()(const edit::RelinkAudio&) const { return all_clips(); }
  // The list is rebuilt, so that every item reads the chapter's URL and image anew.
  ProjectChange operator()(const edit::SetChapterDetails&) const { return chapters(); }
  ProjectChange operator()(const edit::SetEpisodeDetails&) const { return {.episode = true}; }
  // Time taken out or put in: every clip may move or split, chapters move or go.
  ProjectChange operator()(const edit::DeleteAndCloseGap&) const { return ripple(); }
  ProjectChange operator()(const edit::InsertSilence&) const { return ripple(); }
  ProjectChange operator()(const edit::ShortenPauses&) const { return ripple(); }

  // Shared by the edits that change the length of the timeline. Chapters need both flags: the list
  // itself may lose entries, and those that stay may get another start.
  static ProjectChange ripple() {
    return {.all_clips = true, .chapters = true, .chapter_states = true};
  }
};

// Turns a range of rows into the track ids that the model's selection call expects. Rows outside
// the project are clamped: with 3 tracks, rows -2 to 7 become 0 to 2. A range that starts past the
// last track returns without calling the model, so the present selection stays.
void select_clips(KeltoController& model, const edit::SelectClips& e) {
  // Signed, because the rows are signed too and `count - 1` has to be -1, not a huge number, when
  // there are no tracks.
  const auto count = static_cast<int>(track_count(model));
  if (e.first_row >= count) {
    return;
  }
  // Owns the id list for the length of this function; it is released on return, after the
  // selection call has used it.
  const std::unique_ptr<KeltoU64Vector, decltype(&kelto_controller_u64_vector_release)> ids(
      kelto_controller_u64_vector_create(), &kelto_controller_u64_vector_release);
  for (int row = std::max(e.first_row, 0); row <= std::min(e.last_row, count - 1); ++row) {
    kelto_controller_u64_vector_add(ids.get(), track_id_at(model, static_cast<std::uint64_t>(row)));
  }
  // `from`, `to` and the style pass through unchanged, so a negative `to` keeps its meaning of "to
  // the end". When last_row lies before first_row, the id list is empty and the call is still
  // made.
  kelto_controller_select_clips(&model, ids.get(), e.style, e.from, e.to);
}

// Works in two passes. Deleting inside the first loop would shift the indices of the chapters that
// follow, and the loop would skip some: after removing index 1, the former index 2 becomes 1 while
// `i` moves on to 2. Ids do not depend on the position, so the second pass can delete by them.
void delete_selected_chapters(KeltoController& model) {
  std::vector<std::uint64_t> selected;
  for (std::uint64_t i = 0; i < kelto_controller_get_number_of_chapters(&model); ++i) {
    const auto id = static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    if (kelto_chapter_is_selected(&model, id)) {
      selected.push_back(id);
    }
  }
  for (const std::uint64_t id : selected) {
    kelto_controller_delete_chapter(&model, id);
  }
}

// Runs the model call; answers what it returned (a new id or a length), if anything.
struct Run {
  KeltoController& model;
  // Refers to the change that run_edit returns. It already holds the scope; the overloads here add
  // just new_id or length and leave the flags alone.
  ProjectChange& change;

  void operator()(const edit::AddTrack& e) {
    // The edit names the row, and the model answers with the id of the new track, which the caller
    // needs to address it afterwards.
    change.new_id = static_cast<std::int64_t>(kelto_controller_add_track(&model, e.row));
  }
  void operator()(const edit::SwapTracks& e) {
    kelto_controller_swap_tracks(&model, e.row_a, e.row_b);
  }
  void operator()(const edit::DeleteTrack& e) { kelto_controller_delete_track(&model, e.row); }
  void operator()(const edit::RenameTrack& e) {
    kelto_controller_set_track_name(&model, e.track, e.name.c_str());
  }
  // Two model calls: selecting a track also ends a chapter's selection. Scope answers both track
  // and chapter states for this edit, and the two places have to change together.
  void operator()(const edit::SelectTrack& e) {
    kelto_controller_select_track(&model, e.track);
    kelto_controller_deselect_chapter(&model);
  }
  void operator()(const edit::ArmTrack& e) {
    kelto_controller_arm_track_for_recording(&model, e.track);
  }
  void operator()(const edit::ToggleMute& e) { kelto_track_toggle_mute(&model, e.track); }
  void operator()(const edit::ToggleSolo& e) { kelto_track_toggle_solo(&model, e.track); }
  void operator()(const edit::SetInputGain& e) {
    kelto_track_set_input_gain(&model, e.track, e.gain);
  }
  void operator()(const edit::SetOutputGain& e) {
    kelto_track_set_output_gain(&model, e.track, e.gain);
  }
  // As with SelectTrack, the chapter's selection ends here. SelectClips makes no such call, and
  // its scope accordingly leaves out chapter states.
  void operator()(const edit::SelectClip& e) {
    kelto_controller_select_clip(&model, e.clip);
    kelto_controller_deselect_chapter(&model);
  }
  void operator()(const edit::SelectClips& e) { select_clips(model, e); }
  void operator()(const edit::SelectAllClips&) {
    constexpr std::uint64_t replacing = 1;  // the style that selects exactly these clips
    // Every row, from time 0 to the end (-1). Without tracks the last row is -1, but select_clips
    // returns before using it, since first row 0 is not below a count of 0.
    select_clips(model, {0, static_cast<int>(track_count(model)) - 1, 0, -1, replacing});
  }
  void operator()(const edit::DeselectAllClips&) { kelto_controller_deselect_all_clips(&model); }
  void operator()(const edit::AdjustClipRegion& e) {
    kelto_controller_adjust_clip_region(&model, e.clip, e.from, e.to);
  }
  void operator()(const edit::CutClipByRegion& e) {
    kelto_controller_cut_clip_by_region(&model, e.clip, e.from, e.to);
  }
  void operator()(const edit::ShiftSelectedClips& e) {
    kelto_controller_shift_clip(&model, e.rows, e.seconds);
  }
  void operator()(const edit::DeleteClip& e) { kelto_controller_delete_clip(&model, e.clip); }
  void operator()(const edit::DeleteSelectedClips&) {
    kelto_controller_delete_all_selected_clips(&model);
  }
  void operator()(const edit::RemoveGap& e) { kelto_controller_remove_gap(&model, e.track, e.at); }
  void operator()(const edit::SetFadeIn& e) {
    kelto_controller_update_clip_fade_in(&model, e.clip, e.length);
  }
  void operator()(const edit::SetFadeOut& e) {
    kelto_controller_update_clip_fade_out(&model, e.clip, e.length);
  }
  void operator()(const edit::SetFadeOfSelectedClips& e) {
    kelto_controller_set_fade_of_selected_clips(&model, e.fade_in, e.length);
  }
  void operator()(const edit::SplitClipsAt& e) {
    kelto_controller_split_clips_at(&model, e.at, e.selected_only);
  }
  void operator()(const edit::ImportClip& e) {
    const std::uint64_t clip =
        kelto_controller_import_clip(&model, e.row, e.audio.c_str(), e.duration, e.at);
    // The model answers UINT64_MAX when there is no new clip; this becomes the -1 that
    // ProjectChange uses for none. Another value, say 42, is passed on as it is.
    change.new_id = clip == UINT64_MAX ? -1 : static_cast<std::int64_t>(clip);
  }
  void operator()(const edit::CutRegion& e) {
    kelto_controller_cut_clips_in_region(&model, e.first_row, e.last_row, e.from, e.to);
  }
  void operator()(const edit::DeleteRegion& e) {
    kelto_controller_delete_clips_in_region(&model, e.first_row, e.last_row, e.from, e.to);
  }
  void operator()(const edit::CopyRegion& e) {
    kelto_controller_copy_clips_in_region(&model, e.first_row, e.last_row, e.from, e.to);
  }
  // The flag tells copying from cutting: false leaves the clips in place, and CutSelectedClips
  // makes the same call with true. That is why one has an empty scope and the other all clips.
  void operator()(const edit::CopySelectedClips&) {
    kelto_controller_copy_clips_to_clipboard(&model, false);
  }
  void operator()(const edit::CutSelectedClips&) {
    kelto_controller_copy_clips_to_clipboard(&model, true);
  }
  void operator()(const edit::Paste& e) {
    // The answer is a length in time, not an id, so it goes to `length` and new_id stays -1 even
    // though clips were added.
    change.length = kelto_controller_paste_clips_to_track(&model, e.at);
  }
  void operator()(const edit::AddChapter& e) { kelto_controller_add_chapter(&model, e.at); }
  void operator()(const edit::DeleteChapter& e) {
    kelto_controller_delete_chapter(&model, e.chapter);
  }
  void operator()(const edit::DeleteSelectedChapters&) { delete_selected_chapters(model); }
  void operator()(const edit::MoveChapter& e) {
    kelto_controller_shift_chapter(&model, e.chapter, e.to);
  }
  void operator()(const edit::RenameChapter& e) {
    kelto_chapter_set_title(&model, e.chapter, e.title.c_str());
  }
  // Ends the clips' selection after selecting the chapter, the mirror image of SelectClip. Scope
  // reports clip states for this reason.
  void operator()(const edit::SelectChapter& e) {
    kelto_controller_select_chapter(&model, e.chapter);
    kelto_controller_deselect_all_clips(&model);
  }
  void operator()(const edit::DeselectChapter&) { kelto_controller_deselect_chapter(&model); }
  void operator()(const edit::SetMasterGain& e) {
    kelto_controller_set_master_gain(&model, e.gain);
  }
  void operator()(const edit::Undo&) { kelto_controller_undo(&model); }
  void operator()(const edit::Redo&) { kelto_controller_redo(&model); }
  void operator()(const edit::RelinkAudio& e) {
    // The C interface takes parallel arrays, so entry i of all three must describe the same link.
    // The pointers refer to strings inside `e.links`, which stays unchanged and alive throughout
    // the call; copying the links into a temporary would leave them dangling.
    std::vector<const char*> from, to;
    std::vector<double> durations;
    for (const auto& link : e.links) {
      from.push_back(link.from.c_str());
      to.push_back(link.to.c_str());
      durations.push_back(link.duration);
    }
    kelto_controller_relink_audio(&model, e.links.size(), from.data(), to.data(), durations.data());
  }
  void operator()(const edit::SetChapterDetails& e) {
    kelto_controller_set_chapter_details(&model, e.chapter_id, e.title.c_str(), e.url.c_str(),
                                         e.image.c_str());
  }
  void operator()(const edit::SetEpisodeDetails& e) {
    // The array gets its size from KELTO_EPISODE_FIELD_COUNT, like the edit's own values, so the
    // index is the field number in both. The pointers borrow the edit's strings. An empty detail
    // is passed as "" and not as null, and it counts as unset.
    std::array<const char*, KELTO_EPISODE_FIELD_COUNT> values{};
    for (std::size_t field = 0; field < values.size(); ++field) {
      values[field] = e.values[field].c_str();
    }
    kelto_controller_set_episode_details(&model, values.data());
  }
  void operator()(const edit::DeleteAndCloseGap& e) {
    kelto_controller_delete_and_close_gap(&model, e.from, e.to);
  }
  void operator()(const edit::InsertSilence& e) {
    kelto_controller_insert_silence(&model, e.at, e.length);
  }
  void operator()(const edit::ShortenPauses& e) {
    // Splits the pauses into parallel arrays for the C interface. Pauses {10, 2} and {20, 3}
    // become starts {10, 20} and lengths {2, 3}; the order is that of the edit. All go in a single
    // call, which keeps the shortening one undo step and spares the caller from correcting later
    // starts for time already taken out.
    std::vector<double> starts, lengths;
    for (const Pause& pause : e.pauses) {
      starts.push_back(pause.start);
      lengths.push_back(pause.length);
    }
    kelto_controller_shorten_pauses(&model, e.pauses.size(), starts.data(), lengths.data(), e.keep);
  }
};

}  // namespace

// A changed track list counts as touching the clips of every track. Otherwise the id has to be
// listed: with clip_tracks {7}, the answer is true for 7 and false for 8. Changes of clip states
// alone do not count, since the clips themselves stay the same.
bool ProjectChange::TouchesClipsOf(std::int64_t track_id) const {
  return all_clips || tracks ||
         std::find(clip_tracks.begin(), clip_tracks.end(), track_id) != clip_tracks.end();
}

// Compares every member with its default, the answers included, so a change that carries just a
// new id or a paste's length is not empty. A member added to ProjectChange is taken into account
// without a change here.
bool ProjectChange::IsEmpty() const {
  return *this == ProjectChange{};
}

// Looks up tracks and clips in the model as it stands, so the answer holds for the moment before
// the edit; asked afterwards, a deleted clip would have no owner.
ProjectChange scope_of(const ProjectEdit& edit, KeltoController& model) {
  return std::visit(Scope{model}, edit);
}

// A list of permissions: an edit not named falls to the last handler and is refused. A new edit
// type is thus blocked during a recording until someone adds it here, and nothing but this list
// points out that the choice is open.
bool allowed_while_recording(const ProjectEdit& edit) {
  // What leaves the growing clip and its track alone: track settings other than arming, the
  // chapters, fades, copying a region, the master gain and the episode details.
  return std::visit(Overloaded{
                        [](const edit::AddTrack&) { return true; },
                        [](const edit::SwapTracks&) { return true; },
                        [](const edit::RenameTrack&) { return true; },
                        [](const edit::SelectTrack&) { return true; },
                        [](const edit::ToggleMute&) { return true; },
                        [](const edit::ToggleSolo&) { return true; },
                        [](const edit::SetInputGain&) { return true; },
                        [](const edit::SetOutputGain&) { return true; },
                        [](const edit::DeselectAllClips&) { return true; },
                        [](const edit::SetFadeIn&) { return true; },
                        [](const edit::SetFadeOut&) { return true; },
                        [](const edit::ImportClip&) { return true; },
                        [](const edit::CopyRegion&) { return true; },
                        [](const edit::AddChapter&) { return true; },
                        [](const edit::DeleteChapter&) { return true; },
                        [](const edit::MoveChapter&) { return true; },
                        [](const edit::RenameChapter&) { return true; },
                        [](const edit::SelectChapter&) { return true; },
                        [](const edit::DeselectChapter&) { return true; },
                        [](const edit::SetChapterDetails&) { return true; },
                        [](const edit::SetMasterGain&) { return true; },
                        [](const edit::SetEpisodeDetails&) { return true; },
                        [](const auto&) { return false; },
                    },
                    edit);
}

// The default is the opposite of allowed_while_recording: an edit not listed counts as changing
// the sound. A new edit type that is left out costs at most needless work in the caller, whereas
// one wrongly listed would hide a change. Moving, adding or deleting chapters falls to the default
// because their positions count too.
bool may_change_sound(const ProjectEdit& edit) {
  return std::visit(Overloaded{
                        [](const edit::RenameTrack&) { return false; },
                        [](const edit::SelectTrack&) { return false; },
                        [](const edit::ArmTrack&) { return false; },
                        [](const edit::SelectClip&) { return false; },
                        [](const edit::SelectClips&) { return false; },
                        [](const edit::SelectAllClips&) { return false; },
                        [](const edit::DeselectAllClips&) { return false; },
                        [](const edit::CopyRegion&) { return false; },
                        [](const edit::CopySelectedClips&) { return false; },
                        [](const edit::RenameChapter&) { return false; },
                        [](const edit::SelectChapter&) { return false; },
                        [](const edit::DeselectChapter&) { return false; },
                        [](const edit::SetChapterDetails&) { return false; },
                        [](const edit::SetEpisodeDetails&) { return false; },
                        [](const auto&) { return true; },
                    },
                    edit);
}

ProjectChange run_edit(const ProjectEdit& edit, KeltoController& model) {
  // The scope comes first because the edit may remove what it is derived from, such as the clip of
  // a DeleteClip. Run then writes its answer into this same object.
  ProjectChange change = scope_of(edit, model);
  std::visit(Run{model, change}, edit);
  return change;
}

}  // namespace vorrand::vexal
