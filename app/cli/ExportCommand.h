#pragma once

#include <QString>

#include <optional>

#include "cli/CommandLine.h"
#include "cli/HeadlessProject.h"

namespace vorrand::vexal::cli {

// A writable place beside OUTPUT for the file being written; it gets OUTPUT's name only once
// complete, so no half-written file ever carries it.
std::optional<QString> reserve_partial_file(const QString& output, QString& problem);
// "export" into `partial`; answers the exit code.
int run_export(HeadlessProject& headless, const Options& options, const QString& partial);

}  // namespace vorrand::vexal::cli
