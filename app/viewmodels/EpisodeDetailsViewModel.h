#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

class ProjectViewModel;

// The episode's details that the export writes into the file's tag ("Project.episode"): title,
// show, numbers, year, description, genre, language and the cover image. UI thread.
class EpisodeDetailsViewModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // clang-format off
  // "title", "show", "episodeNumber", "season", "year", "description", "genre", "language" and
  // "coverImage" (a path), each as text, empty when unset.
  Q_PROPERTY(QVariantMap details READ GetDetails NOTIFY detailsChanged)
  // clang-format on

 public:
  // Follows the project's change reports.
  EpisodeDetailsViewModel(ProjectSession& session, ProjectViewModel& project);

  QVariantMap GetDetails() const;
  // Sets every detail at once, one undo step; the keys of `details`, missing ones unset.
  Q_INVOKABLE void apply(const QVariantMap& details);
  // An image chosen as a cover or a chapter's picture: "width" and "height", and a "warning"
  // when it is smaller or larger than podcast directories take, or unreadable.
  Q_INVOKABLE QVariantMap describeImage(const QString& path) const;
  // Between a chooser's file URL and the path the project keeps.
  Q_INVOKABLE QString pathOf(const QUrl& file) const;
  Q_INVOKABLE QUrl urlOf(const QString& path) const { return QUrl::fromLocalFile(path); }

 signals:
  void detailsChanged();

 private:
  ProjectSession& session_;
};

}  // namespace vorrand::vexal
