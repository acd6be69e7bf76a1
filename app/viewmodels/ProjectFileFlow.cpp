#include "viewmodels/ProjectFileFlow.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "support/AppLocations.h"

namespace vorrand::vexal {

bool ProjectFileFlow::closeRequested() {
  // Set by Carry once a close has been settled, so the window's second attempt passes without
  // another question.
  if (may_close_) {
    return true;
  }
  if (project_->hasUnsavedChanges()) {
    Guard({Intent::Close, {}});
    return false;
  }
  project_->unloadAllPlugins();
  return true;
}

void ProjectFileFlow::saveAs() {
  after_save_ = Intent{Intent::Nothing, {}};
  emit saveLocationQuestion();
}

void ProjectFileFlow::exportTo(const QUrl& file_url, const QString& format, int sample_rate,
                               int channel_count) {
  WriteOrAsk({file_url, format, sample_rate, channel_count});
}

void ProjectFileFlow::saveChanges() {
  // The slot is emptied before the intent is acted on, so a repeated answer cannot carry it out
  // twice.
  if (const auto intent = std::exchange(after_question_, std::nullopt)) {
    // A failed save keeps the window and the project as they are; its alert says why.
    SaveThen(*intent);
  }
}

void ProjectFileFlow::discardChanges() {
  if (const auto intent = std::exchange(after_question_, std::nullopt)) {
    project_->cleanupAutoSave();
    Carry(*intent);
  }
}

void ProjectFileFlow::saveLocationChosen(const QUrl& file_url) {
  // No format marks this as a project save, for which the rate and channel count go unused.
  WriteOrAsk({file_url, std::nullopt, 0, 0});
}

void ProjectFileFlow::replaceConfirmed() {
  if (const auto replacement = std::exchange(replacing_, std::nullopt)) {
    Write(*replacement);
  }
}

void ProjectFileFlow::replaceDeclined() {
  // A save that does not happen carries nothing out.
  if (replacing_ && !replacing_->export_format) {
    after_save_.reset();
  }
  replacing_.reset();
}

void ProjectFileFlow::Guard(const Intent& intent) {
  if (!project_->hasUnsavedChanges()) {
    Carry(intent);
    return;
  }
  after_question_ = intent;
  emit unsavedChangesQuestion();
}

void ProjectFileFlow::SaveThen(const Intent& intent) {
  const QUrl own_file = project_->GetProjectLoadPath();
  // A project without a file has to ask for one, so the intent waits in after_save_ until Write
  // picks it up. Otherwise the save runs now and the intent follows only if it succeeded.
  if (own_file.isEmpty()) {
    after_save_ = intent;
    emit saveLocationQuestion();
  } else if (project_->saveProjectTo(own_file, false)) {
    Carry(intent);
  }
}

void ProjectFileFlow::Carry(const Intent& intent) {
  switch (intent.kind) {
    case Intent::New:
      project_->resetProject();
      break;
    case Intent::Open:
      Open(intent.file);
      break;
    case Intent::Close:
      project_->unloadAllPlugins();
      // Set before the signal, so that a handler which closes the window at once gets true from
      // closeRequested.
      may_close_ = true;
      emit closeAllowed();
      break;
    case Intent::Nothing:
      break;
  }
}

void ProjectFileFlow::startWith(const QUrl& file_url) {
  if (!file_url.isEmpty()) {
    openProject(file_url);
  } else {
    AskToRecover(file_url);
  }
}

void ProjectFileFlow::recoverChosen() {
  const auto recovery = std::exchange(recovering_, std::nullopt);
  if (!recovery) {
    return;
  }
  project_->PauseAutoSave(false);
  if (project_->recoverProject(recovery->file) != ProjectFileIOStateClass::Success) {
    KeepAside(recovery->autosave, "Failed to Recover", "The unsaved changes could not be opened.");
    OpenSaved(recovery->file);
  }
}

void ProjectFileFlow::savedVersionChosen() {
  const auto recovery = std::exchange(recovering_, std::nullopt);
  if (!recovery) {
    return;
  }
  project_->PauseAutoSave(false);
  if (!recovery->file.isEmpty()) {
    OpenSaved(recovery->file);
  }
  KeepAside(recovery->autosave, "Unsaved Changes Kept", "The unsaved changes were not opened.");
}

bool ProjectFileFlow::AskToRecover(const QUrl& chosen_url) {
  const QUrl file_url = local_file_url(chosen_url);
  const LeftAutosave left = project_->FindLeftAutosave(file_url);
  const QString autosave = QString::fromStdString(left.path);
  const QString name = file_url.isEmpty() ? QString("Untitled Project")
                                          : QFileInfo(file_url.toLocalFile()).fileName();
  if (left.state == LeftAutosave::State::Unreadable) {
    KeepAside(autosave, "Autosave Unreadable",
              QString("The autosave of \"%1\" could not be read.").arg(name));
  }
  if (left.state != LeftAutosave::State::Newer) {
    return false;
  }
  // Logged so that a session driven from outside can wait for the question.
  qInfo("recovery offered: %s", qPrintable(file_url.toLocalFile()));
  recovering_ = Recovery{file_url, autosave};
  // The autosave must stay as it is until the answer comes.
  project_->PauseAutoSave(true);
  const QString written =
      QFileInfo(autosave).lastModified().toString(QLocale().dateTimeFormat(QLocale::ShortFormat));
  emit recoverQuestion(QString("\"%1\" has changes that were autosaved at %2 but never saved.\n"
                               "Would you like to recover them?")
                           .arg(name, written));
  return true;
}

void ProjectFileFlow::KeepAside(const QString& autosave, const QString& title,
                                const QString& what) {
  const auto kept = ProjectSession::KeepAutosaveAside(autosave.toStdString());
  const QString where = kept ? QString::fromStdString(*kept) : autosave;
  emit alert(title, QString("%1\nThe autosave is kept at \"%2\".").arg(what, where));
}

void ProjectFileFlow::Open(const QUrl& file_url) {
  if (!AskToRecover(file_url)) {
    OpenSaved(file_url);
  }
}

void ProjectFileFlow::OpenSaved(const QUrl& file_url) {
  const ProjectFileIOState result = project_->loadProjectFrom(file_url);
  if (result == ProjectFileIOStateClass::Success) {
    qInfo("project opened: %s", qPrintable(file_url.toString()));
    return;
  }
  QString reason;
  if (result == ProjectFileIOStateClass::FileCorrupted) {
    reason = "\nThis project may be corrupted.";
  } else if (result == ProjectFileIOStateClass::AppOutdated) {
    reason = "\nThis project requires a newer version of Halvory.";
  }
  emit alert("Failed to Open Project",
             QString("Failed to open project at \"%1\".%2").arg(file_url.toString(), reason));
}

void ProjectFileFlow::Write(const Replacement& replacement) {
  if (replacement.export_format) {
    project_->exportAudioFile(replacement.file, *replacement.export_format, replacement.sample_rate,
                              replacement.channel_count);
    return;
  }
  // Taken out before saving, so a failed save drops the intent instead of leaving it for some
  // later save. The export branch returns earlier and never touches it.
  const auto intent = std::exchange(after_save_, std::nullopt);
  if (project_->saveProjectTo(replacement.file, true) && intent) {
    Carry(*intent);
  }
}

void ProjectFileFlow::WriteOrAsk(const Replacement& replacement) {
  // Qt's own save dialog does not ask before replacing a file.
  const QFileInfo file(local_file_url(replacement.file).toLocalFile());
  if (!file.exists()) {
    Write(replacement);
    return;
  }
  replacing_ = replacement;
  emit replaceQuestion(
      QString("\"%1\" already exists.\nDo you want to replace it?").arg(file.fileName()));
}

}  // namespace vorrand::vexal
