#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include "viewmodels/ProjectListModel.h"
#include "viewmodels/ProjectViewModel.h"
#include "viewmodels/SelectionStyle.h"
#include "viewmodels/TrackViewModel.h"

namespace vorrand::vexal {

// The project's tracks for the tracks area, one `TrackViewModel` per row under the role
// "track", and the commands that act on tracks and on regions across them. Inert until
// `project` is set. UI thread only.
class TrackListViewModel : public vorrand::vexal::ProjectListModel {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY projectChanged REQUIRED)
  Q_PROPERTY(int numberOfTracks READ GetNumberOfTracks NOTIFY numberOfTracksChanged)
  // clang-format on

 public:
  static constexpr int track_role = item_role;

  explicit TrackListViewModel(QObject* parent = nullptr);
  ~TrackListViewModel() override;

  ProjectViewModel* GetProject() const { return project_; }
  void SetProject(ProjectViewModel* project);
  int GetNumberOfTracks() const;

  Q_INVOKABLE int getTrackCountMax() const;
  Q_INVOKABLE int getPluginSlotMaxPerTrack() const;
  // The current row of a track, or -1 when the project no longer has it. Windows that outlive a
  // reload keep the id, not the row.
  Q_INVOKABLE int indexOfTrack(int track_id) const;
  Q_INVOKABLE void addTrack(int at_index);
  Q_INVOKABLE void swapTracks(int index_a, int index_b);
  Q_INVOKABLE void deleteTrack(int at_index);
  Q_INVOKABLE void changeTrackName(int track_id, const QString& name);
  Q_INVOKABLE void selectTrack(int track_id);
  Q_INVOKABLE void armTrackForRecording(int track_id);
  Q_INVOKABLE void toggleMuteForTrack(int track_id);
  Q_INVOKABLE void toggleSoloForTrack(int track_id);
  Q_INVOKABLE void selectClips(int from_index, int to_index, double from_sec, double to_sec,
                               vorrand::vexal::SelectionStyleClass::Value selection_style);

 signals:
  void projectChanged();
  void numberOfTracksChanged();
  void trackAdded(int trackId, int index);

 private:
  std::vector<std::unique_ptr<QObject>> MakeItems() override;
  void ItemsRebuilt() override;
  void FollowChange(const ProjectChange& change);
  ProjectViewModel* project_ = nullptr;
};

}  // namespace vorrand::vexal
