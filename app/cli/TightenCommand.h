#pragma once

#include <QString>

#include "cli/CommandLine.h"
#include "cli/HeadlessProject.h"

namespace vorrand::vexal::cli {

// Why "tighten" may not write `options.output` for the project at `project` (it is the project,
// or exists without --force), with the exit code; empty when it may.
QString tighten_output_problem(const Options& options, const QString& project, int& exit_code);
// "tighten": finds the pauses through the session, shortens them and writes OUTPUT; answers the
// exit code.
int run_tighten(HeadlessProject& headless, const Options& options);

}  // namespace vorrand::vexal::cli
