/*
 * Mirrors the project's tracks as list rows and turns commands from the interface into edits
 * applied to the project. Changes come back through two project signals: projectWillChange opens a
 * model reset when tracks are affected, and projectDidChange closes it and refreshes the rows'
 * values. The commands therefore don't touch the rows themselves. Without a project the list makes
 * no rows and the commands do nothing.
 */
#include "viewmodels/TrackListViewModel.h"

#include <algorithm>

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

TrackListViewModel::TrackListViewModel(QObject* parent) : ProjectListModel("track", parent) {}

TrackListViewModel::~TrackListViewModel() = default;

void TrackListViewModel::SetProject(ProjectViewModel* project) {
  if (project_ != nullptr) {
    // Drops every connection from the old project to this list. Otherwise a replaced project would
    // go on resetting the rows, and setting the same project twice would handle its changes twice.
    disconnect(project_, nullptr, this, nullptr);
  }
  project_ = project;
  if (project_ != nullptr) {
    connect(project_, &ProjectViewModel::projectWillChange, this,
            [this](const ProjectChange& scope) {
              // A reset begun here is ended in FollowChange, so both signals of one change must
              // agree on `tracks`.
              if (scope.tracks) {
                BeginReset();
              }
            });
    connect(project_, &ProjectViewModel::projectDidChange, this, &TrackListViewModel::FollowChange);
  }
  // Runs after project_ is set, because MakeItems reads it; a null project yields an empty list.
  Rebuild();
  emit projectChanged();
}

void TrackListViewModel::FollowChange(const ProjectChange& change) {
  if (change.tracks) {
    // The reset is closed before the loop, so the rows announce their values outside it.
    EndReset();
  }
  if (change.track_states || change.track_gains) {
    for (std::size_t row = 0; row < ItemCount(); ++row) {
      ItemAt<TrackViewModel>(row)->Refresh();
    }
  }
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

// Searches the model row by row: with ids 7, 3, 9, track 3 is at row 1. A negative id is answered
// with -1 without searching.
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

std::vector<std::unique_ptr<QObject>> TrackListViewModel::MakeItems() {
  std::vector<std::unique_ptr<QObject>> items;
  if (project_ != nullptr) {
    KeltoController& model = *project_->GetModel();
    const std::uint64_t count = kelto_controller_get_number_of_tracks(&model);
    items.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) {
      const auto id = static_cast<int>(kelto_controller_get_track_id_at_index(&model, row));
      // A row gets both its id and its index, and keeps a reference to the project, so it must not
      // outlive the project. The index is fixed here, so a change in track order needs new rows.
      items.push_back(std::make_unique<TrackViewModel>(*project_, id, row));
    }
  }
  return items;
}

void TrackListViewModel::ItemsRebuilt() {
  emit numberOfTracksChanged();
}

void TrackListViewModel::addTrack(int at_index) {
  if (project_ != nullptr) {
    // A negative index adds at the top; cast directly to unsigned, -1 would become a huge row
    // number. The new track's id comes back in the change that Apply returns.
    const auto row = static_cast<std::uint64_t>(std::max(at_index, 0));
    const ProjectChange change = project_->Apply(edit::AddTrack{row});
    emit trackAdded(static_cast<int>(change.new_id), at_index);
  }
}

void TrackListViewModel::swapTracks(int index_a, int index_b) {
  // Unlike addTrack, a negative index cancels the command, so a -1 from indexOfTrack has no effect
  // here or in deleteTrack.
  if (project_ != nullptr && index_a >= 0 && index_b >= 0) {
    project_->Apply(
        edit::SwapTracks{static_cast<std::uint64_t>(index_a), static_cast<std::uint64_t>(index_b)});
  }
}

void TrackListViewModel::deleteTrack(int at_index) {
  if (project_ != nullptr && at_index >= 0) {
    project_->Apply(edit::DeleteTrack{static_cast<std::uint64_t>(at_index)});
  }
}

// This and the commands down to toggleSoloForTrack name the track by id rather than row, so they
// still mean the same track after a swap.
void TrackListViewModel::changeTrackName(int track_id, const QString& name) {
  if (project_ != nullptr) {
    project_->Apply(edit::RenameTrack{static_cast<std::uint64_t>(track_id), name.toStdString()});
  }
}

void TrackListViewModel::selectTrack(int track_id) {
  if (project_ != nullptr) {
    project_->Apply(edit::SelectTrack{static_cast<std::uint64_t>(track_id)});
  }
}

void TrackListViewModel::armTrackForRecording(int track_id) {
  if (project_ != nullptr) {
    project_->Apply(edit::ArmTrack{static_cast<std::uint64_t>(track_id)});
  }
}

void TrackListViewModel::toggleMuteForTrack(int track_id) {
  if (project_ != nullptr) {
    project_->Apply(edit::ToggleMute{static_cast<std::uint64_t>(track_id)});
  }
}

void TrackListViewModel::toggleSoloForTrack(int track_id) {
  if (project_ != nullptr) {
    project_->Apply(edit::ToggleSolo{static_cast<std::uint64_t>(track_id)});
  }
}

void TrackListViewModel::selectClips(int from_index, int to_index, double from_sec, double to_sec,
                                     SelectionStyleClass::Value selection_style) {
  if (project_ != nullptr) {
    // Rows and seconds are passed on as given, and the style travels as its enum's number.
    project_->Apply(edit::SelectClips{from_index, to_index, from_sec, to_sec,
                                      static_cast<std::uint64_t>(selection_style)});
  }
}

}  // namespace vorrand::vexal
