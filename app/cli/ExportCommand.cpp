/*
 * Renders an open project into a temporary file beside OUTPUT and reports how it went.
 * reserve_partial_file creates that file, and run_export writes to the path it is given as
 * `partial`; neither gives the result OUTPUT's name. run_export checks for missing audio and
 * plugins, starts the session's export and keeps the project's tick running until a notice reports
 * the end. The progress and loudness printers serve the info command's measurement too.
 */
#include "cli/ExportCommand.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vorrand::vexal::cli {

ProgressPrinter::ProgressPrinter(const char* label)
    : label_(label), terminal_(::isatty(::fileno(out)) != 0) {}

void ProgressPrinter::Show(double fraction) {
  // Truncated, so 0.999 shows 99 % and 100 % waits for a full 1.0.
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
  if (percent == last_percent_) {
    return;
  }
  last_percent_ = percent;
  if (terminal_) {
    constexpr int width = 40;
    // At 50 % this gives 20 of the 40 places. Dashes fill the rest, so the line keeps its length
    // and covers the previous one.
    const int filled = percent * width / 100;
    std::fprintf(out, "\r%s [%s%s] %3d%%", label_, std::string(filled, '#').c_str(),
                 std::string(width - filled, '-').c_str(), percent);
  } else {
    std::fprintf(out, "%s: %d%%\n", label_, percent);
  }
  // The redrawn line has no line end that could flush it.
  std::fflush(out);
}

void ProgressPrinter::End() {
  // Moves off the bar's line. There is nothing to finish when no bar was drawn or when each line
  // already ended.
  if (terminal_ && last_percent_ >= 0) {
    std::fprintf(out, "\n");
    std::fflush(out);
  }
}

QString decibel_text(double value) {
  return std::isfinite(value) ? QString::number(value, 'f', 1) : QString("-inf");
}

void print_loudness(const Loudness& loudness, const QString& indent) {
  print_line(indent + "integrated: " + decibel_text(loudness.integrated_lufs) + " LUFS");
  print_line(indent + "range: " + decibel_text(loudness.range_lu) + " LU");
  print_line(indent + "true peak: " + decibel_text(loudness.true_peak_dbtp) + " dBTP");
  print_line(indent + "sample peak: " + decibel_text(loudness.sample_peak_dbfs) + " dBFS");
}

std::optional<QString> reserve_partial_file(const QString& output, QString& problem) {
  const QFileInfo target(output);
  if (target.isDir()) {
    problem = QString("cannot write \"%1\": it is a folder").arg(output);
    return std::nullopt;
  }
  // Replacing a file by renaming needs write permission on the folder and not on the file, so a
  // read-only OUTPUT has to be refused here.
  if (target.exists() && !target.isWritable()) {
    problem = QString("cannot write \"%1\": the file is read-only").arg(output);
    return std::nullopt;
  }
  const QFileInfo folder(target.absolutePath());
  if (!folder.isDir()) {
    problem = QString("cannot write \"%1\": the folder \"%2\" does not exist")
                  .arg(output, folder.absoluteFilePath());
    return std::nullopt;
  }
  // In the same folder, so taking OUTPUT's name later stays within one file system. Qt replaces
  // XXXXXX with characters that make the name unique.
  QTemporaryFile partial(target.absolutePath() + "/." + target.fileName() + ".XXXXXX.part");
  // Otherwise the file would vanish when `partial` is destroyed on return. It stays, still empty,
  // to hold the name, and removing it after a failure falls to the caller.
  partial.setAutoRemove(false);
  if (!partial.open()) {
    problem = QString("cannot write \"%1\": the folder \"%2\" is not writable")
                  .arg(output, folder.absoluteFilePath());
    return std::nullopt;
  }
  return partial.fileName();
}

int run_export(HeadlessProject& headless, const Options& options, const QString& partial) {
  ProjectSession& session = headless.session();
  const auto& unreadable = session.UnreadableAudio();
  if (!unreadable.empty()) {
    // All the files are named before giving up, so one run shows the user everything that is
    // wrong.
    for (const std::string& name : unreadable) {
      const QString file = QString::fromStdString(name);
      fail_message(QString("audio file %1: \"%2\"")
                       .arg(QString(QFileInfo::exists(file) ? "unreadable" : "missing"), file));
    }
    return AudioFileMissing;
  }
  const auto missing_plugins = headless.MissingPlugins();
  for (const auto& plugin : missing_plugins) {
    fail_message(
        QString("%1 plugin \"%2\" (%3) on the %4%5")
            .arg(QString(options.allow_missing_plugins ? "warning: missing" : "missing"),
                 plugin.name, plugin.id, plugin.place,
                 QString(options.allow_missing_plugins ? ", exported with that slot empty" : "")));
  }
  if (!missing_plugins.empty() && !options.allow_missing_plugins) {
    fail_message("add --allow-missing-plugins to export with those slots empty");
    return PluginMissing;
  }

  ProgressPrinter progress;
  bool finished = false;
  QString finished_path;
  QString error;
  // Set before Export is called, so that no notice of it is missed.
  headless.OnNotice([&](const SessionNotice& notice) {
    if (notice.kind == SessionNotice::Kind::ExportProgress && notice.progress >= 0) {
      progress.Show(notice.progress);
    } else if (notice.kind == SessionNotice::Kind::ExportFinished) {
      finished = true;
      finished_path = QString::fromStdString(notice.text);
      error = QString::fromStdString(notice.detail);
    }
  });
  std::optional<LoudnessTarget> target;
  if (options.loudness_target) {
    target = LoudnessTarget{*options.loudness_target, options.true_peak.value_or(-1.0)};
  }
  ProjectSession::ExportRequest request{partial.toStdString(), options.format.toUpper() != "WAV",
                                        options.rate, options.channels, target};
  request.mp3_bit_rate = options.bit_rate.value_or(options.channels == 1 ? 64 : 128);
  request.mp3_variable_bit_rate = options.variable_bit_rate;
  request.json_chapters = options.json_chapters;
  // The data goes to `partial`, so the session is told OUTPUT's final path separately.
  request.published_path = QFileInfo(options.output).absoluteFilePath().toStdString();
  session.Export(request);
  headless.RunUntil([&] { return finished; });
  // RunUntil also returns when it is interrupted, and then no end was reported.
  if (!finished) {
    progress.End();
    return Cancelled;  // the caller ends the worker before the partial file goes
  }
  // An end with neither an error nor a path counts as cancelled.
  if (!error.isEmpty() || finished_path.isEmpty()) {
    progress.End();
    fail_message(QString("export to \"%1\" failed: %2")
                     .arg(options.output, error.isEmpty() ? "it was cancelled" : error));
    return ExportFailed;
  }
  // The last progress notice may have stopped short of 100 %.
  progress.Show(1.0);
  progress.End();
  if (target) {
    const std::optional<LoudnessReport> report = session.LastLoudnessReport();
    if (report && report->written) {
      print_line(
          QString("Loudness of the written file (target %1 LUFS, %2 dBTP):")
              .arg(decibel_text(target->integrated_lufs), decibel_text(target->true_peak_dbtp)));
      print_loudness(*report->written, "  ");
      print_line(QString("  gain: %1%2 dB")
                     .arg(report->gain_db >= 0 ? "+" : "")
                     .arg(report->gain_db, 0, 'f', 1));
      // The fraction is a share of 1: 0.025 prints as 2.5 %.
      print_line(report->limiter_engaged
                     ? QString("  limiter: lowered the peaks in %1 % of the 400 ms blocks")
                           .arg(report->limited_fraction * 100, 0, 'f', 1)
                     : QString("  limiter: not needed"));
    }
  }
  // Warnings go to standard error and leave the exit code at Success.
  for (const std::string& warning : session.LastExportWarnings()) {
    fail_message("warning: " + QString::fromStdString(warning));
  }
  return Success;
}

}  // namespace vorrand::vexal::cli
