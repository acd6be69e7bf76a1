#pragma once

#include <QStringList>

namespace vorrand::vexal {

// The project named by the first argument after the program, made absolute against the folder
// Halvory was started in; empty when there is none.
QString startup_project_argument(const QStringList& arguments);

}  // namespace vorrand::vexal
