#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kelto.h"
#include "session/Pauses.h"
#include "session/ProjectChange.h"

// Every change a user makes to a project, as values the session applies in one place. Tracks
// are named by id unless a field says row; times are in seconds on the timeline.
namespace vorrand::vexal::edit {

struct AddTrack {
  std::uint64_t row;
};
struct SwapTracks {
  std::uint64_t row_a, row_b;
};
struct DeleteTrack {
  std::uint64_t row;
};
struct RenameTrack {
  std::uint64_t track;
  std::string name;
};
struct SelectTrack {
  std::uint64_t track;
};
struct ArmTrack {
  std::uint64_t track;
};
struct ToggleMute {
  std::uint64_t track;
};
struct ToggleSolo {
  std::uint64_t track;
};
struct SetInputGain {
  std::uint64_t track;
  double gain;
};
struct SetOutputGain {
  std::uint64_t track;
  double gain;
};

struct SelectClip {
  std::uint64_t clip;
};
// Applies a selection style (SelectionStyleClass) to the clips of rows [first, last] within the
// times; a negative `to` means to the end.
struct SelectClips {
  int first_row, last_row;
  double from, to;
  std::uint64_t style;
};
struct SelectAllClips {};
struct DeselectAllClips {};
struct AdjustClipRegion {
  std::uint64_t clip;
  double from, to;
};
struct CutClipByRegion {
  std::uint64_t clip;
  double from, to;
};
struct ShiftSelectedClips {
  std::int64_t rows;
  double seconds;
};
struct DeleteClip {
  std::uint64_t clip;
};
struct DeleteSelectedClips {};
struct RemoveGap {
  std::uint64_t track;
  double at;
};
struct SetFadeIn {
  std::uint64_t clip;
  double length;
};
struct SetFadeOut {
  std::uint64_t clip;
  double length;
};
struct SetFadeOfSelectedClips {
  bool fade_in;
  double length;
};
struct SplitClipsAt {
  double at;
  bool selected_only;
};
struct ImportClip {
  std::uint64_t row;
  std::string audio;
  double duration, at;
};
// The region's rows [first, last] between the times.
struct CutRegion {
  std::uint64_t first_row, last_row;
  double from, to;
};
struct DeleteRegion {
  std::uint64_t first_row, last_row;
  double from, to;
};
struct CopyRegion {
  std::uint64_t first_row, last_row;
  double from, to;
};
struct CopySelectedClips {};
struct CutSelectedClips {};
struct Paste {
  double at;
};

struct AddChapter {
  double at;
};
struct DeleteChapter {
  std::uint64_t chapter;
};
struct DeleteSelectedChapters {};
struct MoveChapter {
  std::uint64_t chapter;
  double to;
};
struct RenameChapter {
  std::uint64_t chapter;
  std::string title;
};
// A chapter's title, URL and image (a file path) in one undo step; an empty URL or image is unset.
struct SetChapterDetails {
  std::uint64_t chapter_id;
  std::string title, url, image;
};
struct SelectChapter {
  std::uint64_t chapter;
};
struct DeselectChapter {};

// Points the clips of each missing audio file at the file found for it, in one undo step.
struct RelinkAudio {
  struct Link {
    std::string from, to;
    double duration;
  };
  std::vector<Link> links;
};

struct SetMasterGain {
  double gain;
};
// Every episode detail at once, in KeltoEpisodeField order, as one undo step; an empty text is
// unset. Details as they are make no step.
struct SetEpisodeDetails {
  std::array<std::string, KELTO_EPISODE_FIELD_COUNT> values;
};
// Removes [from, to) from every track, moving later clips and chapters left; one undo step.
struct DeleteAndCloseGap {
  double from, to;
};
// Moves every later clip and chapter right by `length`, splitting clips that span `at`.
struct InsertSilence {
  double at, length;
};
// Shortens each pause to `keep`, taking out its middle so that half of `keep` stays on either
// side, on every track and the chapters alike. One undo step.
struct ShortenPauses {
  std::vector<Pause> pauses;
  double keep;
};

struct Undo {};
struct Redo {};

}  // namespace vorrand::vexal::edit

namespace vorrand::vexal {

using ProjectEdit = std::variant<
    edit::AddTrack, edit::SwapTracks, edit::DeleteTrack, edit::RenameTrack, edit::SelectTrack,
    edit::ArmTrack, edit::ToggleMute, edit::ToggleSolo, edit::SetInputGain, edit::SetOutputGain,
    edit::SelectClip, edit::SelectClips, edit::SelectAllClips, edit::DeselectAllClips,
    edit::AdjustClipRegion, edit::CutClipByRegion, edit::ShiftSelectedClips, edit::DeleteClip,
    edit::DeleteSelectedClips, edit::RemoveGap, edit::SetFadeIn, edit::SetFadeOut,
    edit::SetFadeOfSelectedClips, edit::SplitClipsAt, edit::ImportClip, edit::CutRegion,
    edit::DeleteRegion, edit::CopyRegion, edit::CopySelectedClips, edit::CutSelectedClips,
    edit::Paste, edit::AddChapter, edit::DeleteChapter, edit::DeleteSelectedChapters,
    edit::MoveChapter, edit::RenameChapter, edit::SelectChapter, edit::DeselectChapter,
    edit::SetMasterGain, edit::Undo, edit::Redo, edit::RelinkAudio, edit::SetChapterDetails,
    edit::SetEpisodeDetails, edit::DeleteAndCloseGap, edit::InsertSilence, edit::ShortenPauses>;

// What `edit` may touch (the first group of ProjectChange), before it runs.
ProjectChange scope_of(const ProjectEdit& edit, KeltoController& model);
// Whether the edit may run while a recording grows a clip.
bool allowed_while_recording(const ProjectEdit& edit);
// Whether the edit may change what the tracks sound like or where clips and chapters are: all
// but selecting, naming, arming, copying and the details that are only text.
bool may_change_sound(const ProjectEdit& edit);
// Runs the edit on the model; answers its scope with what it answered (new id, length).
ProjectChange run_edit(const ProjectEdit& edit, KeltoController& model);

}  // namespace vorrand::vexal
