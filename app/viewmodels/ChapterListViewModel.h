#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "viewmodels/ChapterViewModel.h"
#include "viewmodels/ProjectListModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// The project's chapter markers in start order, one `ChapterViewModel` per row under the role
// "chapter", and the chapter commands. Inert until `project` is set. UI thread only.
class ChapterListViewModel : public vorrand::vexal::ProjectListModel {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project READ GetProject WRITE SetProject NOTIFY projectChanged REQUIRED)
  Q_PROPERTY(int numberOfChapters READ GetNumberOfChapters NOTIFY numberOfChaptersChanged)
  // clang-format on

 public:
  static constexpr int chapter_role = item_role;

  explicit ChapterListViewModel(QObject* parent = nullptr);
  ~ChapterListViewModel() override;

  ProjectViewModel* GetProject() const { return project_; }
  void SetProject(ProjectViewModel* project);
  int GetNumberOfChapters() const;

  Q_INVOKABLE void addChapterAt(double position);
  Q_INVOKABLE void deleteChapter(int chapter_id);
  Q_INVOKABLE void shiftChapter(int chapter_id, double position);
  Q_INVOKABLE void selectChapter(int chapter_id);
  Q_INVOKABLE void deselectChapter();

 signals:
  void projectChanged();
  void numberOfChaptersChanged();

 private:
  std::vector<std::unique_ptr<QObject>> MakeItems() override;
  void ItemsRebuilt() override;
  void EmitStatesOnEveryItem() const;

  ProjectViewModel* project_ = nullptr;
};

}  // namespace vorrand::vexal
