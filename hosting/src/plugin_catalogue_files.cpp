/*
 * Works out where a plugin scan finds its program and folders and where its results are kept. The
 * scanner program is looked up relative to the running program, the list and the blacklist go to
 * the user's local application data folder, and VST3 folders that don't exist are left out.
 */
#include "hosting/plugin_catalogue_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorrand::vexal {

namespace {

QUrl local_data_file(const QString& name) {
  return QUrl::fromLocalFile(
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/" + name);
}

}  // namespace

QUrl plugin_scanner_executable_file_url() {
  // Beside the program in a build; in the libexec folder once installed.
  const QString program_folder = QCoreApplication::applicationDirPath();
  const QString beside = program_folder + "/HalvoryPluginScanner";
  if (QFileInfo(beside).isExecutable()) {
    return QUrl::fromLocalFile(beside);
  }
  // cleanPath folds the "..": a program in /usr/bin gives
  // /usr/libexec/halvory/HalvoryPluginScanner.
  return QUrl::fromLocalFile(
      QDir::cleanPath(program_folder + "/../libexec/halvory/HalvoryPluginScanner"));
}

QUrl plugin_list_persistence_file_url() {
  return local_data_file("known_plugins.xml");
}

QUrl plugin_blacklist_persistence_file_url() {
  return local_data_file("plugins_crashed_during_scan.txt");
}

std::vector<std::string> plugin_scan_folders() {
  std::vector<std::string> folders;
  for (const QString& folder :
       {QDir::homePath() + "/.vst3", QString("/usr/lib/vst3"), QString("/usr/local/lib/vst3")}) {
    if (QFileInfo(folder).isDir()) {
      folders.push_back(folder.toStdString());
    }
  }
  return folders;
}

}  // namespace vorrand::vexal
