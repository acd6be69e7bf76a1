/*
 * Wraps a QFileDialog that is created afresh for each opening and reports its result through
 * signals. open() copies the properties into the dialog and returns at once; Finish runs when the
 * dialog closes, stores the choice and remembers its folder. The remembered folder is kept in
 * QSettings per kind, and the next opening of that kind starts there.
 */
#include "shell/FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace vorrand::vexal {

namespace {

QString settings_key(const QString& kind) {
  return "FileChooser/" + (kind.isEmpty() ? QString("default") : kind);
}

}  // namespace

FileChooser::FileChooser(QObject* parent) : QObject(parent) {}

FileChooser::~FileChooser() {
  // The dialog has no parent, so Qt would not delete it along with this object. The QPointer is
  // null if the dialog is already gone, and deleting null does nothing.
  delete dialog_;
}

bool FileChooser::IsVisible() const {
  return dialog_ != nullptr && dialog_->isVisible();
}

QString FileChooser::StartFolder(const QString& kind) {
  const QString remembered = QSettings().value(settings_key(kind)).toString();
  // The remembered folder may have been removed or unmounted since, so it is used only if it still
  // exists.
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
    return remembered;
  }
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  return QFileInfo(music).isDir() ? music : QDir::homePath();
}

QString FileChooser::ProposedPath() const {
  const QString folder = StartFolder(folder_kind_);
  if (selected_file_.isEmpty()) {
    return folder;
  }
  const QString path =
      selected_file_.isLocalFile() ? selected_file_.toLocalFile() : selected_file_.toString();
  const QFileInfo proposed(path);
  // An absolute path is kept. Otherwise only the file name counts: both "mix.wav" and
  // "takes/mix.wav" become "mix.wav" in the start folder.
  return proposed.isAbsolute() ? path : folder + "/" + proposed.fileName();
}

void FileChooser::open() {
  if (IsVisible()) {
    dialog_->raise();
    return;
  }
  // A closed dialog may still be waiting for its deferred deletion; deleting it now also cancels
  // that.
  delete dialog_;
  auto* dialog = new QFileDialog(nullptr, title_);
  dialog_ = dialog;
  // The dialog must survive its own closing, because Finish still reads the selected files from
  // it.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->setWindowModality(Qt::ApplicationModal);
  const bool save = file_mode_ == SaveFile;
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save                       ? QFileDialog::AnyFile
                      : file_mode_ == OpenFolder ? QFileDialog::Directory
                                                 : QFileDialog::ExistingFile);
  // The window asks before replacing a file, in its own words.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!accept_label_.isEmpty()) {
    dialog->setLabelText(QFileDialog::Accept, accept_label_);
  }
  dialog->setNameFilters(name_filters_);
  dialog->setDefaultSuffix(default_suffix_);
  const QString proposed = ProposedPath();
  // A folder is simply opened. For a file, its folder is opened and its name filled in, which also
  // works for a file that does not exist yet.
  if (QFileInfo(proposed).isDir()) {
    dialog->setDirectory(proposed);
  } else {
    dialog->setDirectory(QFileInfo(proposed).absolutePath());
    dialog->selectFile(QFileInfo(proposed).fileName());
  }
  connect(dialog, &QFileDialog::finished, this, &FileChooser::Finish);
  dialog->open();
  emit visibleChanged();
}

void FileChooser::accept() {
  if (IsVisible()) {
    // QFileDialog keeps accept() protected; its slot is what the accept button calls.
    QMetaObject::invokeMethod(dialog_.data(), "accept");
  }
}

void FileChooser::reject() {
  if (IsVisible()) {
    dialog_->reject();
  }
}

void FileChooser::Finish(int result) {
  QFileDialog* dialog = dialog_;
  emit visibleChanged();
  if (dialog == nullptr) {
    return;
  }
  const QList<QUrl> chosen = dialog->selectedUrls();
  // Deletion is deferred because this slot runs inside the dialog's own finished signal.
  dialog->deleteLater();
  // Cancelling leaves both the selected file and the remembered folder untouched.
  if (result != QDialog::Accepted || chosen.isEmpty()) {
    emit rejected();
    return;
  }
  // The file and its folder are stored before accepted() is emitted, so its handlers already read
  // the new choice.
  selected_file_ = chosen.first();
  emit selectedFileChanged();
  QSettings().setValue(settings_key(folder_kind_),
                       QFileInfo(selected_file_.toLocalFile()).absolutePath());
  emit accepted();
}

}  // namespace vorrand::vexal
