#pragma once

#include <QString>

#include "cli/CommandLine.h"

namespace vorrand::vexal::cli {

// "recover": the autosave's work written to OUTPUT; answers the exit code.
int run_recover(const Options& options, const QString& project);
// The line "info" prints about the project's autosave; empty when it offers nothing.
QString autosave_line(const QString& project);

}  // namespace vorrand::vexal::cli
