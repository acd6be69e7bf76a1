/*
 * Resolves the first command-line argument to an absolute path without checking that the file
 * exists.
 */
#include "support/StartupArgument.h"

#include <QFileInfo>

namespace vorrand::vexal {

QString startup_project_argument(const QStringList& arguments) {
  if (arguments.size() < 2 || arguments.at(1).isEmpty()) {
    return {};
  }
  return QFileInfo(arguments.at(1)).absoluteFilePath();
}

}  // namespace vorrand::vexal
