#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "viewmodels/ClipViewModel.h"
#include "viewmodels/ProjectListModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// The clips of one track, one `ClipViewModel` per row under the role "clip", and the commands
// that act on one clip. Its items are only rebuilt inside a model reset (or on the first fill).
// Inert until both `project` and `trackId` are set. UI thread only.
class ClipListViewModel : public vorrand::vexal::ProjectListModel {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY projectChanged REQUIRED)
  Q_PROPERTY(int trackId READ GetTrackId WRITE SetTrackId NOTIFY trackIdChanged REQUIRED)
  Q_PROPERTY(int numberOfClips READ GetNumberOfClips NOTIFY numberOfClipsChanged)
  // clang-format on

 public:
  static constexpr int clip_role = item_role;

  explicit ClipListViewModel(QObject* parent = nullptr);
  ~ClipListViewModel() override;

  ProjectViewModel* GetProject() const { return project_; }
  void SetProject(ProjectViewModel* project);
  int GetTrackId() const { return track_id_; }
  void SetTrackId(int track_id);
  int GetNumberOfClips() const;

  Q_INVOKABLE void selectClip(int clip_id);
  Q_INVOKABLE void adjustClipRegion(int clip_id, double start, double end);
  Q_INVOKABLE void cutClipByRegion(int clip_id, double start, double end);
  Q_INVOKABLE void shiftSelectedClips(int offset_in_index, double offset_in_sec);
  Q_INVOKABLE void deleteClip(int clip_id);
  Q_INVOKABLE void removeGap(double postion_in_sec);

 signals:
  void projectChanged();
  void trackIdChanged();
  void numberOfClipsChanged();

 private:
  bool IsConfigured() const { return project_ != nullptr && track_id_ >= 0; }
  // Rebuilds when the change touched this track's clips, else updates the clips it names.
  void FollowChange(const ProjectChange& change);
  void UpdateClips(const std::vector<std::int64_t>& clip_ids) const;
  std::vector<std::unique_ptr<QObject>> MakeItems() override;
  void ItemsRebuilt() override;
  void UpdateEveryItem() const;

  ProjectViewModel* project_ = nullptr;
  int track_id_ = -1;
  std::unordered_map<int, std::size_t> rows_;
};

}  // namespace vorrand::vexal
