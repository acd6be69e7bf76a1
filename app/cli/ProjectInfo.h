#pragma once

#include <QString>

#include "cli/CommandLine.h"
#include "cli/HeadlessProject.h"

namespace vorrand::vexal::cli {

// "info": the tracks with their clips and effects, the master's effects, the chapters and what
// is missing, with the mix's loudness when asked, as text or JSON; answers the exit code.
int run_info(HeadlessProject& headless, const Options& options, const QString& path);

}  // namespace vorrand::vexal::cli
