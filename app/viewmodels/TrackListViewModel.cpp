#include "viewmodels/TrackListViewModel.h"

#include <algorithm>

#include "viewmodels/ProjectViewModel.h"
#include "viewmodels/TrackStateToEngine.h"

namespace vorrand::vexal {

TrackListViewModel::TrackListViewModel(QObject* parent) : ProjectListModel("track", parent) {}

TrackListViewModel::~TrackListViewModel() = default;

void TrackListViewModel::SetProject(ProjectViewModel* project) {
  if (project_ != nullptr) {
    disconnect(project_, nullptr, this, nullptr);
  }
  project_ = project;
  if (project_ != nullptr) {
    connect(project_, &ProjectViewModel::tracksWillReload, this,
            &TrackListViewModel::beginTracksReset);
    connect(project_, &ProjectViewModel::tracksDidReload, this,
            &TrackListViewModel::endTracksReset);
    connect(project_, &ProjectViewModel::pluginSwapped, this,
            &TrackListViewModel::UpdateTrackChannelsInAudioEngine);
  }
  Rebuild();
  emit projectChanged();
}

int TrackListViewModel::GetNumberOfTracks() const {
  return rowCount();
}

int TrackListViewModel::getTrackCountMax() const {
  return static_cast<int>(orvo_get_output_channel_strip_count_max());
}

int TrackListViewModel::getPluginSlotMaxPerTrack() const {
  return static_cast<int>(orvo_get_plugin_slot_count_max_per_output_channel());
}

int TrackListViewModel::indexOfTrack(int track_id) const {
  if (project_ == nullptr || track_id < 0) {
    return -1;
  }
  KeltoController& model = *project_->GetModel();
  const std::uint64_t count = kelto_controller_get_number_of_tracks(&model);
  for (std::uint64_t row = 0; row < count; ++row) {
    if (kelto_controller_get_track_id_at_index(&model, row) == track_id) {
      return static_cast<int>(row);
    }
  }
  return -1;
}

void TrackListViewModel::beginTracksReset() {
  BeginReset();
}

void TrackListViewModel::endTracksReset() {
  EndReset();
  UpdateTrackChannelsInAudioEngine();
}

std::vector<std::unique_ptr<QObject>> TrackListViewModel::MakeItems() {
  std::vector<std::unique_ptr<QObject>> items;
  if (project_ != nullptr) {
    KeltoController& model = *project_->GetModel();
    const std::uint64_t count = kelto_controller_get_number_of_tracks(&model);
    items.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) {
      const auto id = static_cast<int>(kelto_controller_get_track_id_at_index(&model, row));
      items.push_back(std::make_unique<TrackViewModel>(*project_, id, row));
    }
  }
  return items;
}

void TrackListViewModel::ItemsRebuilt() {
  emit numberOfTracksChanged();
}

void TrackListViewModel::UpdateTrackChannelsInAudioEngine() {
  if (project_ != nullptr) {
    project_->PushTrackStateToEngine();
  }
}

bool TrackListViewModel::IsRecording() const {
  return project_->GetIsRecording();
}

TrackViewModel* TrackListViewModel::ItemWithId(int track_id) const {
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    if (ItemAt<TrackViewModel>(row)->GetTrackId() == track_id) {
      return ItemAt<TrackViewModel>(row);
    }
  }
  return nullptr;
}

template <typename Signal>
void TrackListViewModel::EmitOnEveryItem(Signal signal) const {
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    emit(ItemAt<TrackViewModel>(row)->*signal)();
  }
}

template <typename Change>
void TrackListViewModel::ResetAround(Change change) {
  beginTracksReset();
  change(*project_->GetModel());
  endTracksReset();
  project_->UpdateUndoRedoState();
}

void TrackListViewModel::addTrack(int at_index) {
  if (project_ == nullptr) {
    return;
  }
  std::uint64_t id = 0;
  ResetAround([&](KeltoController& model) {
    id = kelto_controller_add_track(&model, static_cast<std::uint64_t>(std::max(at_index, 0)));
  });
  emit trackAdded(static_cast<int>(id), at_index);
}

void TrackListViewModel::swapTracks(int index_a, int index_b) {
  if (project_ == nullptr || index_a < 0 || index_b < 0) {
    return;
  }
  ResetAround([&](KeltoController& model) {
    kelto_controller_swap_tracks(&model, static_cast<std::uint64_t>(index_a),
                                 static_cast<std::uint64_t>(index_b));
  });
}

void TrackListViewModel::deleteTrack(int at_index) {
  if (project_ == nullptr || at_index < 0 || IsRecording()) {
    return;
  }
  ResetAround([&](KeltoController& model) {
    kelto_controller_delete_track(&model, static_cast<std::uint64_t>(at_index));
  });
  // The track may have taken selected clips with it.
  emit project_->hasSelectedClipsChanged();
}

void TrackListViewModel::changeTrackName(int track_id, const QString& name) {
  if (project_ == nullptr) {
    return;
  }
  kelto_controller_set_track_name(project_->GetModel(), static_cast<std::uint64_t>(track_id),
                                  name.toUtf8().constData());
  if (TrackViewModel* item = ItemWithId(track_id)) {
    emit item->nameChanged();
  }
  project_->UpdateUndoRedoState();
}

void TrackListViewModel::selectTrack(int track_id) {
  if (project_ == nullptr) {
    return;
  }
  kelto_controller_select_track(project_->GetModel(), static_cast<std::uint64_t>(track_id));
  EmitOnEveryItem(&TrackViewModel::isSelectedChanged);
  emit project_->deselectChapter();
}

void TrackListViewModel::armTrackForRecording(int track_id) {
  if (project_ == nullptr || IsRecording()) {
    return;
  }
  kelto_controller_arm_track_for_recording(project_->GetModel(),
                                           static_cast<std::uint64_t>(track_id));
  EmitOnEveryItem(&TrackViewModel::isArmedForRecordingChanged);
  UpdateTrackChannelsInAudioEngine();
}

void TrackListViewModel::toggleMuteForTrack(int track_id) {
  if (project_ == nullptr) {
    return;
  }
  kelto_track_toggle_mute(project_->GetModel(), static_cast<std::uint64_t>(track_id));
  EmitOnEveryItem(&TrackViewModel::isMuteChanged);
  UpdateTrackChannelsInAudioEngine();
}

void TrackListViewModel::toggleSoloForTrack(int track_id) {
  if (project_ == nullptr) {
    return;
  }
  kelto_track_toggle_solo(project_->GetModel(), static_cast<std::uint64_t>(track_id));
  EmitOnEveryItem(&TrackViewModel::isSoloChanged);
  UpdateTrackChannelsInAudioEngine();
}

void TrackListViewModel::selectClips(int from_index, int to_index, double from_sec, double to_sec,
                                     SelectionStyleClass::Value selection_style) {
  if (project_ != nullptr) {
    project_->SelectClips(from_index, to_index, from_sec, to_sec, selection_style);
  }
}

void TrackListViewModel::cutClipsInRegion(int from_index, int to_index, double from_sec,
                                          double to_sec) {
  if (project_ == nullptr || from_index < 0 || to_index < 0 || IsRecording()) {
    return;
  }
  emit project_->clipsWillReload({});
  kelto_controller_cut_clips_in_region(project_->GetModel(), static_cast<std::uint64_t>(from_index),
                                       static_cast<std::uint64_t>(to_index), from_sec, to_sec);
  emit project_->clipsDidReload({});
  project_->UpdateUndoRedoState();
  project_->UpdateCopyPasteState();
}

void TrackListViewModel::deleteClipsInRegion(int from_index, int to_index, double from_sec,
                                             double to_sec) {
  if (project_ == nullptr || from_index < 0 || to_index < 0 || IsRecording()) {
    return;
  }
  emit project_->clipsWillReload({});
  kelto_controller_delete_clips_in_region(project_->GetModel(),
                                          static_cast<std::uint64_t>(from_index),
                                          static_cast<std::uint64_t>(to_index), from_sec, to_sec);
  emit project_->clipsDidReload({});
  project_->UpdateUndoRedoState();
  emit project_->hasSelectedClipsChanged();
}

void TrackListViewModel::copyClipsInRegion(int from_index, int to_index, double from_sec,
                                           double to_sec) {
  if (project_ == nullptr || from_index < 0 || to_index < 0) {
    return;
  }
  kelto_controller_copy_clips_in_region(project_->GetModel(),
                                        static_cast<std::uint64_t>(from_index),
                                        static_cast<std::uint64_t>(to_index), from_sec, to_sec);
  emit project_->canPasteChanged();
}

}  // namespace vorrand::vexal
