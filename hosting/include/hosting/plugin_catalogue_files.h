#pragma once

#include <QUrl>

#include <string>
#include <vector>

namespace vorrand::vexal {

// Where the catalogue's files live. The first needs a QCoreApplication.
QUrl plugin_scanner_executable_file_url();
QUrl plugin_list_persistence_file_url();
QUrl plugin_blacklist_persistence_file_url();

// The VST3 folders the scanner searches: the user's and the system's, those that exist. LV2
// plugins are found through LV2's own search path.
std::vector<std::string> plugin_scan_folders();

}  // namespace vorrand::vexal
