#pragma once

#include <QString>
#include <QUrl>

namespace vorrand::vexal {

// Where the application keeps its files. Each needs a QCoreApplication with its names set.

// The music folder + "/Halvory/Recordings/", or empty when the system has no music folder.
QString recording_directory();
// The list of recently used projects in the local data folder.
QString recent_files_file();
// The update check's settings in the local data folder.
QString version_settings_file();
// The hidden autosave file beside a project, or the untitled project's one in the local data
// folder's "Auto Saves" folder for an empty path.
QString autosave_file_for(const QString& project_path);
// The licence page in the installed share folder (beside the build's program when run from it).
QString open_source_licenses_file();

// A file chosen in a dialog as a "file:" URL. Qt's own save dialog can hand back an absolute path
// without a scheme, which would otherwise read as no file at all.
QUrl local_file_url(const QUrl& url);

}  // namespace vorrand::vexal
