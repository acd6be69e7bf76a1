#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// The questions that guard the user's work, as one flow: the window asks it for something that
// would drop unsaved changes (new, open, close) or write a file (save, save as, export); it asks
// the window through signals to show a question or a file dialog, keeps what was asked for
// until the answer comes and then carries it out. UI thread.
class ProjectFileFlow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::ProjectViewModel* project MEMBER project_ NOTIFY projectChanged REQUIRED)
  // clang-format on

 public:
  using QObject::QObject;

  Q_INVOKABLE void newProject() { Guard({Intent::New, {}}); }
  Q_INVOKABLE void openProject(const QUrl& file_url) { Guard({Intent::Open, file_url}); }
  // At start-up: opens the project named on the command line, or without one offers the work
  // the untitled project's autosave holds.
  Q_INVOKABLE void startWith(const QUrl& file_url);
  // Whether the window may close now; when not, the flow asks first and sends closeAllowed.
  Q_INVOKABLE bool closeRequested();
  // Saves to the project's own file, or asks for one.
  Q_INVOKABLE void save() { SaveThen({Intent::Nothing, {}}); }
  Q_INVOKABLE void saveAs();
  Q_INVOKABLE void exportTo(const QUrl& file_url, const QString& format, int sample_rate,
                            int channel_count);

  // The answers: to the unsaved-changes question, the save dialog and the replace question.
  Q_INVOKABLE void saveChanges();
  Q_INVOKABLE void discardChanges();
  Q_INVOKABLE void keepChanges() { after_question_.reset(); }
  Q_INVOKABLE void saveLocationChosen(const QUrl& file_url);
  Q_INVOKABLE void saveLocationCancelled() { after_save_.reset(); }
  Q_INVOKABLE void replaceConfirmed();
  Q_INVOKABLE void replaceDeclined();
  // The answers to the recovery question: the autosave's work, or the saved file with the
  // autosave kept aside.
  Q_INVOKABLE void recoverChosen();
  Q_INVOKABLE void savedVersionChosen();

 signals:
  void projectChanged();
  void unsavedChangesQuestion();
  void saveLocationQuestion();
  void replaceQuestion(QString message);
  void recoverQuestion(QString message);
  void alert(QString title, QString message);
  void closeAllowed();

 private:
  struct Intent {
    enum Kind { Nothing, New, Open, Close } kind;
    QUrl file;
  };
  // A file that exists already, and what writing it means.
  struct Replacement {
    QUrl file;
    std::optional<QString> export_format;  // none for saving the project
    int sample_rate = 0;
    int channel_count = 0;
  };
  void Guard(const Intent& intent);
  void SaveThen(const Intent& intent);
  void SaveTo(const QUrl& file_url);
  void Carry(const Intent& intent);
  void Open(const QUrl& file_url);
  void OpenSaved(const QUrl& file_url);
  // Asks whether to recover the autosave's work when it is newer than the file; an unreadable
  // one is kept aside and reported. Answers whether it asked.
  bool AskToRecover(const QUrl& file_url);
  void KeepAside(const QString& autosave, const QString& title, const QString& what);
  void Write(const Replacement& replacement);
  // Writes at once unless the file exists, which asks first.
  void WriteOrAsk(const Replacement& replacement);

  ProjectViewModel* project_ = nullptr;
  std::optional<Intent> after_question_;
  std::optional<Intent> after_save_;
  std::optional<Replacement> replacing_;
  // The project (empty for the untitled one) whose autosave the recovery question is about.
  struct Recovery {
    QUrl file;
    QString autosave;
  };
  std::optional<Recovery> recovering_;
  bool may_close_ = false;
};

}  // namespace vorrand::vexal
