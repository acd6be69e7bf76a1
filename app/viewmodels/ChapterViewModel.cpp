/*
 * Adapts one chapter of the model to QML properties. Getters ask the controller by chapter id at
 * each call and keep no copy, so a binding sees new values only after StateChanged has emitted the
 * signals. Edits take the other road, as edit values applied through the project.
 */
#include "viewmodels/ChapterViewModel.h"

#include "support/OwningCString.h"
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

QString ChapterViewModel::GetUrl() const {
  return q_string_from_owning_c_string(kelto_chapter_copy_url(controller_, Id()),
                                       kelto_c_string_release);
}

QString ChapterViewModel::GetImage() const {
  return q_string_from_owning_c_string(kelto_chapter_copy_image(controller_, Id()),
                                       kelto_c_string_release);
}

void ChapterViewModel::changeDetails(const QString& title, const QString& url,
                                     const QString& image) {
  // Title and web address lose surrounding blanks, so " Intro " is stored as "Intro". The picture
  // is passed on untouched, since blanks can be a real part of a path.
  project_.Apply(edit::SetChapterDetails{Id(), title.trimmed().toStdString(),
                                         url.trimmed().toStdString(), image.toStdString()});
}

void ChapterViewModel::changeTitle(const QString& title) {
  project_.Apply(edit::RenameChapter{Id(), title.toStdString()});
}

// The id is fixed at construction and so is not announced; detailsChanged covers both the web page
// and the picture.
void ChapterViewModel::StateChanged() {
  emit titleChanged();
  emit startAtChanged();
  emit isSelectedChanged();
  emit detailsChanged();
}

}  // namespace vorrand::vexal
