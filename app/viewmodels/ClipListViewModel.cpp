/*
 * Presents one track's clips as list rows and passes clip commands to the project as edits. The
 * project's signals before and after a change bring the result back: a change to this track's
 * clips rebuilds the items in a reset, and a change of state updates the items it names. A map
 * from clip id to row, refilled after each rebuild, finds those items.
 */
#include "viewmodels/ClipListViewModel.h"

#include <algorithm>

#include "timeline/TimelineMath.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ClipListViewModel::ClipListViewModel(QObject* parent) : ProjectListModel("clip", parent) {
  rows_.max_load_factor(1.0f);
}

ClipListViewModel::~ClipListViewModel() = default;

void ClipListViewModel::SetProject(ProjectViewModel* project) {
  if (project_ != nullptr) {
    disconnect(project_, nullptr, this, nullptr);
  }
  project_ = project;
  if (project_ != nullptr) {
    // The handlers read `track_id_` when a signal arrives, so a later `SetTrackId` needs no new
    // connection.
    connect(project_, &ProjectViewModel::projectWillChange, this,
            [this](const ProjectChange& scope) {
              if (scope.TouchesClipsOf(track_id_)) {
                BeginReset();
              }
            });
    connect(project_, &ProjectViewModel::projectDidChange, this, &ClipListViewModel::FollowChange);
  }
  Rebuild();
  emit projectChanged();
}

// Uses the same test as the `projectWillChange` handler, so `EndReset` runs just when `BeginReset`
// did. The track id must not change between the two signals.
void ClipListViewModel::FollowChange(const ProjectChange& change) {
  if (change.TouchesClipsOf(track_id_)) {
    EndReset();
  } else if (change.clip_states) {
    UpdateClips(change.state_clips);
  }
}

// Track 0 is valid; a negative id leaves the list empty, since `IsConfigured` then fails.
void ClipListViewModel::SetTrackId(int track_id) {
  track_id_ = track_id;
  Rebuild();
  emit trackIdChanged();
}

int ClipListViewModel::GetNumberOfClips() const {
  return rowCount();
}

std::vector<std::unique_ptr<QObject>> ClipListViewModel::MakeItems() {
  std::vector<std::unique_ptr<QObject>> items;
  if (IsConfigured()) {
    KeltoController& model = *project_->GetModel();
    const auto track = static_cast<std::uint64_t>(track_id_);
    const std::uint64_t count = kelto_controller_get_number_of_clips(&model, track);
    items.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) {
      const auto id = static_cast<int>(kelto_controller_get_clip_id_at_index(&model, track, row));
      // `this` is passed as the list that commits the clip's gestures, not as its QObject parent.
      // The parent stays null, which leaves the `unique_ptr` as the only owner.
      items.push_back(std::make_unique<ClipViewModel>(id, *project_, this));
    }
  }
  return items;
}

void ClipListViewModel::ItemsRebuilt() {
  // Old entries must go first, or an id that has left the track would still lead to a row. Clips 7
  // and 3, in that order, give 7 → 0 and 3 → 1.
  rows_.clear();
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    rows_[ItemAt<ClipViewModel>(row)->GetClipId()] = row;
  }
  emit numberOfClipsChanged();
}

void ClipListViewModel::UpdateEveryItem() const {
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    ItemAt<ClipViewModel>(row)->update();
  }
}

void ClipListViewModel::UpdateClips(const std::vector<std::int64_t>& clip_ids) const {
  // An empty list of ids stands for every clip, not for none.
  if (clip_ids.empty()) {
    UpdateEveryItem();
    return;
  }
  for (const std::int64_t id : clip_ids) {
    // Ids without a row here are skipped. With rows for clips 7 and 3, the ids 3 and 9 update clip
    // 3 alone.
    if (const auto row = rows_.find(static_cast<int>(id)); row != rows_.end()) {
      ItemAt<ClipViewModel>(row->second)->update();
    }
  }
}

void ClipListViewModel::selectClip(int clip_id) {
  if (IsConfigured()) {
    project_->Apply(edit::SelectClip{static_cast<std::uint64_t>(clip_id)});
  }
}

void ClipListViewModel::adjustClipRegion(int clip_id, double start, double end) {
  // A region that `keeps_trimmed_length` turns down is dropped without an edit.
  if (IsConfigured() && timeline::keeps_trimmed_length(start, end)) {
    project_->Apply(edit::AdjustClipRegion{static_cast<std::uint64_t>(clip_id), start, end});
  }
}

void ClipListViewModel::cutClipByRegion(int clip_id, double start, double end) {
  if (IsConfigured()) {
    project_->Apply(edit::CutClipByRegion{static_cast<std::uint64_t>(clip_id), start, end});
  }
}

// Takes no clip id: the edit carries only the offsets and applies to the selection.
void ClipListViewModel::shiftSelectedClips(int offset_in_index, double offset_in_sec) {
  if (IsConfigured()) {
    project_->Apply(edit::ShiftSelectedClips{offset_in_index, offset_in_sec});
  }
}

void ClipListViewModel::deleteClip(int clip_id) {
  if (IsConfigured()) {
    project_->Apply(edit::DeleteClip{static_cast<std::uint64_t>(clip_id)});
  }
}

// The one command here that sends the track id, as a gap has no clip to name it by.
void ClipListViewModel::removeGap(double postion_in_sec) {
  if (IsConfigured()) {
    project_->Apply(edit::RemoveGap{static_cast<std::uint64_t>(track_id_), postion_in_sec});
  }
}

}  // namespace vorrand::vexal
