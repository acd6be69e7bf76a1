/*
 * Presents the model's recent-file list to views as a list model with one role, forwarding reads
 * and changes to the kelto functions of the project's model. SetProject() wires the project's file
 * signals to the slots, so an updated path is inserted or updated and a failed one deleted. Each
 * change runs between beginResetModel() and endResetModel(), since no row-level differences are
 * worked out here. Without a project the list is empty and changes do nothing.
 */
#include "viewmodels/RecentFileListViewModel.h"

#include "support/AppLocations.h"
#include "support/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

RecentFileListViewModel::RecentFileListViewModel(QObject* parent) : QAbstractListModel(parent) {}

void RecentFileListViewModel::SetProject(ProjectViewModel* project) {
  if (project_ != nullptr) {
    // Drops the connections made below, so the old project's paths no longer reach the slots and
    // setting the same project again does not connect twice.
    disconnect(project_, nullptr, this, nullptr);
  }
  // The model loads the list from its file, inside a reset so that views read it afresh.
  beginResetModel();
  project_ = project;
  if (project_ != nullptr) {
    connect(project_, &ProjectViewModel::projectFilePathUpdated, this,
            &RecentFileListViewModel::insertOrUpdate);
    connect(project_, &ProjectViewModel::projectFilePathFailed, this,
            &RecentFileListViewModel::deleteEntry);
    SetCacheFilePath();
  }
  endResetModel();
  emit projectChanged();
}

void RecentFileListViewModel::SetCacheFilePath() {
  KeltoController& model = *project_->GetModel();
  kelto_recent_files_set_cache_file_path(&model, recent_files_file().toUtf8().constData());
  // The model reads its file on the first count; a change before that would overwrite it.
  kelto_recent_files_number_of_entries(&model);
}

int RecentFileListViewModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || project_ == nullptr) {
    return 0;
  }
  return static_cast<int>(kelto_recent_files_number_of_entries(project_->GetModel()));
}

QString RecentFileListViewModel::EntryAt(int row) const {
  // The entry comes as a C string to be released, so its release function is handed over with it.
  return q_string_from_owning_c_string(
      kelto_recent_files_copy_entry_at_index(project_->GetModel(), static_cast<std::uint64_t>(row)),
      kelto_c_string_release);
}

QVariant RecentFileListViewModel::data(const QModelIndex& index, int role) const {
  // rowCount() is 0 without a project, so the upper bound also keeps EntryAt(), which does not
  // test project_, from using a null one.
  if (!index.isValid() || role != recent_file_role || index.row() < 0 ||
      index.row() >= rowCount()) {
    return {};
  }
  return EntryAt(index.row());
}

QHash<int, QByteArray> RecentFileListViewModel::roleNames() const {
  return {{recent_file_role, "recent_file"}};
}

void RecentFileListViewModel::insertOrUpdate(const QString& profile_file_path) {
  // An empty path adds no entry; deleteEntry() has no such check and passes one on.
  if (project_ == nullptr || profile_file_path.isEmpty()) {
    return;
  }
  beginResetModel();
  kelto_recent_files_insert_or_update_entry(project_->GetModel(),
                                            profile_file_path.toUtf8().constData());
  endResetModel();
}

void RecentFileListViewModel::deleteEntry(const QString& profile_file_path) {
  if (project_ == nullptr) {
    return;
  }
  beginResetModel();
  kelto_recent_files_delete_entry(project_->GetModel(), profile_file_path.toUtf8().constData());
  endResetModel();
}

void RecentFileListViewModel::clearAllEntries() {
  if (project_ == nullptr) {
    return;
  }
  beginResetModel();
  kelto_recent_files_clear_all_entries(project_->GetModel());
  endResetModel();
}

QString RecentFileListViewModel::getFirstEntry() const {
  return rowCount() > 0 ? EntryAt(0) : QString();
}

}  // namespace vorrand::vexal
