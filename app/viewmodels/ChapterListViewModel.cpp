#include "viewmodels/ChapterListViewModel.h"

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ChapterListViewModel::ChapterListViewModel(QObject* parent) : QAbstractListModel(parent) {
  rows_.max_load_factor(1.0f);
}

ChapterListViewModel::~ChapterListViewModel() = default;

void ChapterListViewModel::SetProject(ProjectViewModel* project) {
  if (project_ != nullptr) {
    disconnect(project_, nullptr, this, nullptr);
  }
  beginResetModel();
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
  ReloadChapterViewModels();
  endResetModel();
  emit projectChanged();
}

int ChapterListViewModel::GetNumberOfChapters() const {
  return rowCount();
}

int ChapterListViewModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || project_ == nullptr) {
    return 0;
  }
  return static_cast<int>(kelto_controller_get_number_of_chapters(project_->GetModel()));
}

QVariant ChapterListViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != chapter_role || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= chapters_.size()) {
    return {};
  }
  return QVariant::fromValue(static_cast<QObject*>(chapters_[index.row()].get()));
}

QHash<int, QByteArray> ChapterListViewModel::roleNames() const {
  return {{chapter_role, "chapter"}};
}

void ChapterListViewModel::beginChaptersReset() {
  if (!resetting_) {
    resetting_ = true;
    beginResetModel();
  }
}

void ChapterListViewModel::endChaptersReset() {
  if (resetting_) {
    ReloadChapterViewModels();
    resetting_ = false;
    endResetModel();
  }
}

void ChapterListViewModel::ReloadChapterViewModels() {
  chapters_.clear();
  rows_.clear();
  if (project_ != nullptr) {
    KeltoController& model = *project_->GetModel();
    const std::uint64_t count = kelto_controller_get_number_of_chapters(&model);
    chapters_.reserve(count);
    for (std::uint64_t row = 0; row < count; ++row) {
      const auto id = static_cast<int>(kelto_controller_get_chapter_id_at_index(&model, row));
      chapters_.push_back(std::make_unique<ChapterViewModel>(*project_, id));
      rows_[id] = row;
    }
  }
  emit numberOfChaptersChanged();
}

void ChapterListViewModel::EmitSelectionOnEveryItem() const {
  for (const auto& chapter : chapters_) {
    emit chapter->isSelectedChanged();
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
    emit chapters_[row->second]->startAtChanged();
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
