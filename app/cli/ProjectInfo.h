#pragma once

#include <QString>

#include "cli/HeadlessProject.h"

namespace vorrand::vexal::cli {

// "info": the tracks with their clips and effects, the master's effects, the chapters and what
// is missing.
void print_info(HeadlessProject& headless, const QString& path);

}  // namespace vorrand::vexal::cli
