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
    connect(project_, &ProjectViewModel::clipsUpdated, this, &ClipListViewModel::updateAllClips);
    connect(project_, &ProjectViewModel::clipsWillReload, this,
            &ClipListViewModel::willReloadClips);
    connect(project_, &ProjectViewModel::clipsDidReload, this, &ClipListViewModel::didReloadClips);
    ConnectImportsAndRecordings();
  }
  Rebuild();
  emit projectChanged();
}

void ClipListViewModel::ConnectImportsAndRecordings() {
  // An import changes its target track; a recording starting adds a clip to the armed track,
  // which any track may be by then, and one stopping ends that clip.
  connect(project_, &ProjectViewModel::importWillStart, this, [this](int index) {
    if (IsTrackAt(index)) {
      beginClipsReset();
    }
  });
  connect(project_, &ProjectViewModel::importHasStarted, this, [this](int index) {
    if (IsTrackAt(index)) {
      endClipsReset();
    }
  });
  connect(project_, &ProjectViewModel::recordingWillStart, this,
          &ClipListViewModel::beginClipsReset);
  connect(project_, &ProjectViewModel::recordingDidStart, this, &ClipListViewModel::endClipsReset);
  connect(project_, &ProjectViewModel::recordingWillStop, this, [this] {
    if (IsConfigured() && kelto_track_is_armed_for_recording(
                              project_->GetModel(), static_cast<std::uint64_t>(track_id_))) {
      beginClipsReset();
    }
  });
  connect(project_, &ProjectViewModel::recordingDidStop, this, &ClipListViewModel::endClipsReset);
}

bool ClipListViewModel::IsTrackAt(int index) const {
  return IsConfigured() &&
         kelto_controller_index_of_track(project_->GetModel(),
                                         static_cast<std::uint64_t>(track_id_)) == index;
}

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
      items.push_back(std::make_unique<ClipViewModel>(id, *project_, this));
    }
  }
  return items;
}

void ClipListViewModel::ItemsRebuilt() {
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

void ClipListViewModel::beginClipsReset() {
  BeginReset();
}

void ClipListViewModel::endClipsReset() {
  EndReset();
}

bool ClipListViewModel::Concerns(const std::vector<int>& track_ids) const {
  return track_ids.empty() ||
         std::find(track_ids.begin(), track_ids.end(), track_id_) != track_ids.end();
}

void ClipListViewModel::willReloadClips(std::vector<int> track_ids) {
  if (Concerns(track_ids)) {
    beginClipsReset();
  }
}

void ClipListViewModel::didReloadClips(std::vector<int> track_ids) {
  if (Concerns(track_ids)) {
    endClipsReset();
  }
}

void ClipListViewModel::updateAllClips(std::vector<int> clip_ids) {
  if (clip_ids.empty()) {
    UpdateEveryItem();
    return;
  }
  for (const int id : clip_ids) {
    if (const auto row = rows_.find(id); row != rows_.end()) {
      ItemAt<ClipViewModel>(row->second)->update();
    }
  }
}

bool ClipListViewModel::IsEditable() const {
  return IsConfigured() && !project_->GetIsRecording();
}

template <typename Change>
void ClipListViewModel::ResetAround(Change change) {
  beginClipsReset();
  change(*project_->GetModel());
  endClipsReset();
}

void ClipListViewModel::selectClip(int clip_id) {
  if (!IsEditable()) {
    return;
  }
  kelto_controller_select_clip(project_->GetModel(), static_cast<std::uint64_t>(clip_id));
  emit project_->deselectChapter();
  emit project_->clipsUpdated({});
  emit project_->hasSelectedClipsChanged();
}

void ClipListViewModel::adjustClipRegion(int clip_id, double start, double end) {
  if (!IsEditable() || !timeline::keeps_trimmed_length(start, end)) {
    return;
  }
  ResetAround([&](KeltoController& model) {
    kelto_controller_adjust_clip_region(&model, static_cast<std::uint64_t>(clip_id), start, end);
    project_->UpdateUndoRedoState();
  });
}

void ClipListViewModel::cutClipByRegion(int clip_id, double start, double end) {
  if (!IsEditable()) {
    return;
  }
  ResetAround([&](KeltoController& model) {
    kelto_controller_cut_clip_by_region(&model, static_cast<std::uint64_t>(clip_id), start, end);
  });
  project_->UpdateUndoRedoState();
  emit project_->hasSelectedClipsChanged();
}

void ClipListViewModel::shiftSelectedClips(int offset_in_index, double offset_in_sec) {
  if (!IsEditable()) {
    return;
  }
  emit project_->clipsWillReload({});
  kelto_controller_shift_clip(project_->GetModel(), offset_in_index, offset_in_sec);
  project_->UpdateUndoRedoState();
  emit project_->clipsDidReload({});
}

void ClipListViewModel::deleteClip(int clip_id) {
  if (!IsEditable()) {
    return;
  }
  ResetAround([&](KeltoController& model) {
    kelto_controller_delete_clip(&model, static_cast<std::uint64_t>(clip_id));
  });
  project_->UpdateUndoRedoState();
  // The clip may have been the selected one.
  emit project_->hasSelectedClipsChanged();
}

void ClipListViewModel::removeGap(double postion_in_sec) {
  if (!IsEditable()) {
    return;
  }
  kelto_controller_remove_gap(project_->GetModel(), static_cast<std::uint64_t>(track_id_),
                              postion_in_sec);
  UpdateEveryItem();
  project_->UpdateUndoRedoState();
}

}  // namespace vorrand::vexal
