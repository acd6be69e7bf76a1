/*
 * Presents a project's chapters as list rows and passes chapter commands to the project as edits.
 * The commands leave the rows alone: the project announces a change before and after it happens,
 * and the rows follow those two signals. A change to the chapters themselves rebuilds the items
 * inside a reset, while a change of state only makes the existing items announce their properties
 * again.
 */
#include "viewmodels/ChapterListViewModel.h"

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ChapterListViewModel::ChapterListViewModel(QObject* parent) : ProjectListModel("chapter", parent) {}

ChapterListViewModel::~ChapterListViewModel() = default;

void ChapterListViewModel::SetProject(ProjectViewModel* project) {
  // Drops the old project's connections to this list, lambdas included. Without this it would go
  // on driving the rows, and setting the same project twice would handle each change twice.
  if (project_ != nullptr) {
    disconnect(project_, nullptr, this, nullptr);
  }
  project_ = project;
  if (project_ != nullptr) {
    // The reset opens before the model changes and closes after it, so both signals must agree on
    // `chapters` for the calls to pair up.
    connect(project_, &ProjectViewModel::projectWillChange, this,
            [this](const ProjectChange& scope) {
              if (scope.chapters) {
                BeginReset();
              }
            });
    connect(project_, &ProjectViewModel::projectDidChange, this,
            [this](const ProjectChange& change) {
              if (change.chapters) {
                EndReset();
              } else if (change.chapter_states) {
                EmitStatesOnEveryItem();
              }
            });
    // The interface asks for it when a clip or a track gets the focus.
    connect(project_, &ProjectViewModel::deselectChapter, this,
            &ChapterListViewModel::deselectChapter);
  }
  // With a null project `MakeItems` returns no items, so this also empties the list.
  Rebuild();
  emit projectChanged();
}

int ChapterListViewModel::GetNumberOfChapters() const {
  return rowCount();
}

std::vector<std::unique_ptr<QObject>> ChapterListViewModel::MakeItems() {
  std::vector<std::unique_ptr<QObject>> items;
  if (project_ != nullptr) {
    KeltoController& model = *project_->GetModel();
    const std::uint64_t count = kelto_controller_get_number_of_chapters(&model);
    items.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) {
      // Ids are 64-bit in the model but `int` in the items and commands, so they must fit an
      // `int`.
      const auto id = static_cast<int>(kelto_controller_get_chapter_id_at_index(&model, row));
      items.push_back(std::make_unique<ChapterViewModel>(*project_, id));
    }
  }
  return items;
}

void ChapterListViewModel::ItemsRebuilt() {
  emit numberOfChaptersChanged();
}

void ChapterListViewModel::EmitStatesOnEveryItem() const {
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    ItemAt<ChapterViewModel>(row)->StateChanged();
  }
}

void ChapterListViewModel::addChapterAt(double position) {
  if (project_ != nullptr) {
    project_->Apply(edit::AddChapter{position});
  }
}

void ChapterListViewModel::deleteChapter(int chapter_id) {
  if (project_ != nullptr) {
    project_->Apply(edit::DeleteChapter{static_cast<std::uint64_t>(chapter_id)});
  }
}

void ChapterListViewModel::shiftChapter(int chapter_id, double position) {
  if (project_ != nullptr) {
    project_->Apply(edit::MoveChapter{static_cast<std::uint64_t>(chapter_id), position});
  }
}

void ChapterListViewModel::selectChapter(int chapter_id) {
  if (project_ != nullptr) {
    project_->Apply(edit::SelectChapter{static_cast<std::uint64_t>(chapter_id)});
  }
}

void ChapterListViewModel::deselectChapter() {
  if (project_ != nullptr) {
    project_->Apply(edit::DeselectChapter{});
  }
}

}  // namespace vorrand::vexal
