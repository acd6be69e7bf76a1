/*
 * Gives the interface the program's details and opens things outside it. Licences, folders and web
 * pages are handed to the desktop through QDesktopServices, with local paths first turned into
 * file URLs. The longest job gathers old crash copies: the session's model supplies the folders to
 * look in, ProjectSession picks the files, and the result is packed into variant maps that QML can
 * read.
 */
#include "viewmodels/ApplicationInfoViewModel.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <QVariantMap>

#include "shell/DrawingChoice.h"
#include "support/AppLocations.h"
#include "support/OwningCString.h"

#ifndef HALVORY_BUILD_ID
#define HALVORY_BUILD_ID "0000000"
#endif

namespace vorrand::vexal {

const char* const ApplicationInfoViewModel::app_build = HALVORY_BUILD_ID;

QString ApplicationInfoViewModel::getCopyright() const {
  return QStringLiteral("Copyright © 2026 The Halvory developers. All rights reserved.");
}

QString ApplicationInfoViewModel::getDrawing() const {
  return drawing_in_use().Describe();
}

void ApplicationInfoViewModel::showOpenSourceLicenses() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(open_source_licenses_file()));
}

QString ApplicationInfoViewModel::getRecordingDirectory() {
  const QString directory = recording_directory();
  if (!directory.isEmpty()) {
    // mkpath makes missing parents as well and succeeds when the folder is already there, so
    // repeated calls change nothing. An empty path is handed back without touching the disk.
    QDir().mkpath(directory);
  }
  return directory;
}

void ApplicationInfoViewModel::revealDir(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool ApplicationInfoViewModel::openUrlInBrowser(const QString& url_string) {
  return QDesktopServices::openUrl(QUrl(url_string));
}

QVariantList ApplicationInfoViewModel::oldCrashCopies() {
  KeltoController& model = session_.model();
  std::vector<std::string> folders{QFileInfo(autosave_file_for({})).absolutePath().toStdString()};
  for (std::uint64_t i = 0; i < kelto_recent_files_number_of_entries(&model); ++i) {
    const QString project = q_string_from_owning_c_string(
        kelto_recent_files_copy_entry_at_index(&model, i), kelto_c_string_release);
    // Keeps the folder alone: a project at /music/show/a adds /music/show. Projects that share a
    // folder add it once each.
    folders.push_back(QFileInfo(project).absolutePath().toStdString());
  }
  QVariantList copies;
  const QLocale locale;
  for (const auto& copy : ProjectSession::OldKeptAutosaves(folders, std::chrono::days(30))) {
    copies << QVariantMap{{"path", QString::fromStdString(copy.path)},
                          {"size", locale.formattedDataSize(static_cast<qint64>(copy.size))}};
  }
  return copies;
}

}  // namespace vorrand::vexal
