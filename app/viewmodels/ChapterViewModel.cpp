#include "viewmodels/ChapterViewModel.h"

#include "shell/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

ChapterViewModel::ChapterViewModel(ProjectViewModel& project, int chapter_id, QObject* parent)
    : QObject(parent),
      controller_(project.GetModel()),
      chapter_id_(chapter_id),
      project_(project) {}

QString ChapterViewModel::GetTitle() const {
  return q_string_from_owning_c_string(kelto_chapter_copy_title(controller_, Id()),
                                       kelto_c_string_release);
}

double ChapterViewModel::GetStartAt() const {
  return kelto_chapter_from_sec(controller_, Id());
}

bool ChapterViewModel::GetIsSelected() const {
  return kelto_chapter_is_selected(controller_, Id());
}

void ChapterViewModel::changeTitle(const QString& title) {
  kelto_chapter_set_title(controller_, Id(), title.toUtf8().constData());
  emit titleChanged();
  // A title change is an undo step of the model.
  project_.UpdateUndoRedoState();
}

}  // namespace vorrand::vexal
