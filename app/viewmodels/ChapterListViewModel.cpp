#include "viewmodels/ChapterListViewModel.h"

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ChapterListViewModel::ChapterListViewModel(QObject* parent) : ProjectListModel("chapter", parent) {
  rows_.max_load_factor(1.0f);
}

ChapterListViewModel::~ChapterListViewModel() = default;

void ChapterListViewModel::SetProject(ProjectViewModel* project) {
  if (project_ != nullptr) {
    disconnect(project_, nullptr, this, nullptr);
  }
  project_ = project;
  if (project_ != nullptr) {
    connect(project_, &ProjectViewModel::chaptersWillReload, this,
            &ChapterListViewModel::beginChaptersReset);
    connect(project_, &ProjectViewModel::chaptersDidReload, this,
            &ChapterListViewModel::endChaptersReset);
    // The project asks for it when a clip or a track gets selected.
    connect(project_, &ProjectViewModel::deselectChapter, this,
            &ChapterListViewModel::deselectChapter);
  }
  Rebuild();
  emit projectChanged();
}

int ChapterListViewModel::GetNumberOfChapters() const {
  return rowCount();
}

void ChapterListViewModel::beginChaptersReset() {
  BeginReset();
}

void ChapterListViewModel::endChaptersReset() {
  EndReset();
}

std::vector<std::unique_ptr<QObject>> ChapterListViewModel::MakeItems() {
  std::vector<std::unique_ptr<QObject>> items;
  if (project_ != nullptr) {
    KeltoController& model = *project_->GetModel();
    const std::uint64_t count = kelto_controller_get_number_of_chapters(&model);
    items.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) {
      const auto id = static_cast<int>(kelto_controller_get_chapter_id_at_index(&model, row));
      items.push_back(std::make_unique<ChapterViewModel>(*project_, id));
    }
  }
  return items;
}

void ChapterListViewModel::ItemsRebuilt() {
  rows_.clear();
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    rows_[ItemAt<ChapterViewModel>(row)->GetChapterId()] = row;
  }
  emit numberOfChaptersChanged();
}

void ChapterListViewModel::EmitSelectionOnEveryItem() const {
  for (std::size_t row = 0; row < ItemCount(); ++row) {
    emit ItemAt<ChapterViewModel>(row)->isSelectedChanged();
  }
}

template <typename Change>
void ChapterListViewModel::ResetAround(Change change) {
  beginChaptersReset();
  change(*project_->GetModel());
  endChaptersReset();
  project_->UpdateUndoRedoState();
  // A deleted chapter may have been the selected one.
  emit project_->hasSelectedChaptersChanged();
}

void ChapterListViewModel::addChapterAt(double position) {
  if (project_ == nullptr) {
    return;
  }
  ResetAround([&](KeltoController& model) { kelto_controller_add_chapter(&model, position); });
}

void ChapterListViewModel::deleteChapter(int chapter_id) {
  if (project_ == nullptr) {
    return;
  }
  ResetAround([&](KeltoController& model) {
    kelto_controller_delete_chapter(&model, static_cast<std::uint64_t>(chapter_id));
  });
}

void ChapterListViewModel::shiftChapter(int chapter_id, double position) {
  if (project_ == nullptr) {
    return;
  }
  kelto_controller_shift_chapter(project_->GetModel(), static_cast<std::uint64_t>(chapter_id),
                                 position);
  if (const auto row = rows_.find(chapter_id); row != rows_.end()) {
    emit ItemAt<ChapterViewModel>(row->second)->startAtChanged();
  }
  project_->UpdateUndoRedoState();
}

void ChapterListViewModel::selectChapter(int chapter_id) {
  if (project_ == nullptr) {
    return;
  }
  kelto_controller_select_chapter(project_->GetModel(), static_cast<std::uint64_t>(chapter_id));
  project_->deselectAllClips();
  EmitSelectionOnEveryItem();
  emit project_->hasSelectedChaptersChanged();
}

void ChapterListViewModel::deselectChapter() {
  // Without a project there is no chapter to deselect.
  if (project_ == nullptr) {
    return;
  }
  kelto_controller_deselect_chapter(project_->GetModel());
  EmitSelectionOnEveryItem();
  emit project_->hasSelectedChaptersChanged();
}

}  // namespace vorrand::vexal
