#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QVariant>

#include <memory>
#include <unordered_map>
#include <vector>

#include "viewmodels/ChapterViewModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// The project's chapter markers in start order, one `ChapterViewModel` per row under the role
// "chapter", and the chapter commands. Its items are only rebuilt inside a model reset. Inert
// until `project` is set. UI thread only.
class ChapterListViewModel : public QAbstractListModel {
  Q_OBJECT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY projectChanged REQUIRED)
  Q_PROPERTY(int numberOfChapters READ GetNumberOfChapters NOTIFY numberOfChaptersChanged)
  // clang-format on

 public:
  static constexpr int chapter_role = Qt::UserRole + 1;

  explicit ChapterListViewModel(QObject* parent = nullptr);
  ~ChapterListViewModel() override;

  ProjectViewModel* GetProject() const { return project_; }
  void SetProject(ProjectViewModel* project);
  int GetNumberOfChapters() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  Q_INVOKABLE void addChapterAt(double position);
  Q_INVOKABLE void deleteChapter(int chapter_id);
  Q_INVOKABLE void shiftChapter(int chapter_id, double position);
  Q_INVOKABLE void selectChapter(int chapter_id);
  Q_INVOKABLE void deselectChapter();

 signals:
  void projectChanged();
  void numberOfChaptersChanged();

 private:
  void beginChaptersReset();
  void endChaptersReset();
  void ReloadChapterViewModels();
  void EmitSelectionOnEveryItem() const;
  // Runs `change` inside a reset, then refreshes the undo state.
  template <typename Change>
  void ResetAround(Change change);

  ProjectViewModel* project_ = nullptr;
  std::unordered_map<int, std::size_t> rows_;
  std::vector<std::unique_ptr<ChapterViewModel>> chapters_;
  bool resetting_ = false;
};

}  // namespace vorrand::vexal
