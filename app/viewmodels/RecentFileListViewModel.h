#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QVariant>

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// The recently used project files for "Open Recent", newest first, under the role
// "recent_file". Holds no copy: every read asks the model, which keeps and saves the list.
// Empty until `project` is set. UI thread only.
class RecentFileListViewModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY projectChanged REQUIRED)
  // clang-format on

 public:
  static constexpr int recent_file_role = Qt::UserRole + 1;

  explicit RecentFileListViewModel(QObject* parent = nullptr);

  ProjectViewModel* GetProject() const { return project_; }
  void SetProject(ProjectViewModel* project);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Q_INVOKABLE void clearAllEntries();
  // The most recent project, or an empty text.
  Q_INVOKABLE QString getFirstEntry() const;

 public slots:
  void insertOrUpdate(const QString& profile_file_path);
  void deleteEntry(const QString& profile_file_path);

 signals:
  void projectChanged();

 private:
  void SetCacheFilePath();
  QString EntryAt(int row) const;

  ProjectViewModel* project_ = nullptr;
};

}  // namespace vorrand::vexal
