#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

// The missing audio files of the open project, each with the clips that use it, for the Missing
// Audio Files window ("Project.missingAudio"); and the ways to find them. UI thread.
class MissingAudioViewModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // clang-format off
  // One map per file: "path", "name" and "clips" (where its clips lie, as text).
  Q_PROPERTY(QVariantList files READ GetFiles NOTIFY filesChanged)
  // clang-format on

 public:
  MissingAudioViewModel(ProjectSession& session, QObject* parent)
      : QObject(parent), session_(session) {}

  QVariantList GetFiles() const { return files_; }
  // Reads the list again from the session.
  void Refresh();
  // Reads the list again and asks the window to show it: files were found missing on opening.
  void ShowFound() {
    Refresh();
    emit found();
  }

  // Relinks the clips of `path` to the chosen file, and the other missing files found by name
  // beside it.
  Q_INVOKABLE void locate(const QString& path, const QUrl& file);
  // Relinks the missing files found by name below the chosen folder; says when none was.
  Q_INVOKABLE void searchFolder(const QUrl& folder);

 signals:
  void filesChanged();
  // Files were found missing on opening the project: the window shows them.
  void found();
  void nothingFound(QString message);

 private:
  QString ClipsOf(const std::string& path) const;

  ProjectSession& session_;
  QVariantList files_;
};

}  // namespace vorrand::vexal
