#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace vorrand::vexal {

// File-name and platform helpers for QML (singleton "ViewContext").
class QmlViewContext : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Qt on X11 lays points out at 96 dpi; the layout's sizes were chosen at 72.
  Q_INVOKABLE double portableFontPointSize(double desiredPointSize) const;
  // The name a shortcut key is printed with on this platform.
  Q_INVOKABLE QString platformSpecificKeyName(const QString& key) const;
  Q_INVOKABLE QString getFileName(const QString& file_path) const;
  Q_INVOKABLE QString getFileName(const QUrl& file_url) const;
  Q_INVOKABLE QString getFileNameWithExtension(const QString& file_path) const;
  // Whether a drag carries exactly one file whose extension (lower case) is in the list.
  Q_INVOKABLE bool isSingleFileWithExtension(const QList<QUrl>& urls,
                                             const QStringList& extensions) const;
  // The user's music folder, where the file dialogs start.
  Q_INVOKABLE QUrl musicFolderUrl() const;
  // The release notes of the release service, or empty when no service is set.
  Q_INVOKABLE QString releaseNotesUrl() const;
  // The playhead as the time display shows it, HH:MM:SS.mmm.
  Q_INVOKABLE QString formatTimeDisplay(double seconds) const;
};

}  // namespace vorrand::vexal
