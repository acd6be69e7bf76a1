#pragma once

#include <QString>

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

}  // namespace vorrand::vexal
