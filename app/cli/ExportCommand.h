#pragma once

#include <QString>

#include <optional>

#include "session/Loudness.h"

#include "cli/CommandLine.h"
#include "cli/HeadlessProject.h"

namespace vorrand::vexal::cli {

// A bar redrawn in place on a terminal; otherwise a line per whole percent.
class ProgressPrinter {
 public:
  explicit ProgressPrinter(const char* label = "Exporting");
  void Show(double fraction);
  void End();

 private:
  const char* label_;
  bool terminal_;
  int last_percent_ = -1;
};

// "-16.0", or "-inf" for silence.
QString decibel_text(double value);
// The four figures, one line each under `indent`.
void print_loudness(const Loudness& loudness, const QString& indent);

// A writable place beside OUTPUT for the file being written; it gets OUTPUT's name only once
// complete, so no half-written file ever carries it.
std::optional<QString> reserve_partial_file(const QString& output, QString& problem);
// "export" into `partial`; answers the exit code.
int run_export(HeadlessProject& headless, const Options& options, const QString& partial);

}  // namespace vorrand::vexal::cli
