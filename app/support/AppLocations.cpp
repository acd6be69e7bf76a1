/*
 * Builds the paths of the application's files from Qt's standard folders, the program's folder or
 * the project's own path, and repairs dialog URLs. Paths are only composed here: no folder is
 * created.
 */
#include "support/AppLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorrand::vexal {

namespace {

QString local_data_directory() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

}  // namespace

QString recording_directory() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  // Without this test an empty location would yield "/Halvory/Recordings/" at the root of the file
  // system.
  return music.isEmpty() ? QString() : music + "/Halvory/Recordings/";
}

QString recent_files_file() {
  return local_data_directory() + "/halvory_recent_files.txt";
}

QString version_settings_file() {
  return local_data_directory() + "/halvory.config";
}

QString autosave_file_for(const QString& project_path) {
  if (project_path.isEmpty()) {
    return local_data_directory() + "/Auto Saves/Untitled Project.halvory.autosave";
  }
  const QFileInfo project(project_path);
  // "/music/mix.v2.halvory" becomes "/music/.mix.v2.halvory.autosave".
  return project.absolutePath() + "/." + project.completeBaseName() + ".halvory.autosave";
}

QString open_source_licenses_file() {
  const QString name = QStringLiteral("Open Source Licenses.html");
  const QDir program(QCoreApplication::applicationDirPath());
  const QString installed = program.absoluteFilePath("../share/halvory/" + name);
  return QFileInfo::exists(installed) ? installed : program.absoluteFilePath(name);
}

QUrl local_file_url(const QUrl& url) {
  if (!url.scheme().isEmpty() || !url.path().startsWith('/')) {
    return url;
  }
  // Read as a URL, "#" and "?" in a file name started a fragment or a query.
  QString path = url.path(QUrl::FullyDecoded);
  // Query before fragment, as they stood in the name: "/a/take#2.wav" arrives as path "/a/take"
  // and fragment "2.wav". Asking hasQuery() instead of testing for text keeps a "?" that ends the
  // name.
  if (url.hasQuery()) {
    path += '?' + url.query(QUrl::FullyDecoded);
  }
  if (url.hasFragment()) {
    path += '#' + url.fragment(QUrl::FullyDecoded);
  }
  return QUrl::fromLocalFile(path);
}

}  // namespace vorrand::vexal
