/*
 * Shortens the long pauses of a project and saves the result under another name. The output check
 * is separate from the run, which does not repeat it, so the caller can refuse before it opens the
 * project. The run checks the audio, waits for a pause search that reports through session
 * notices, applies one edit and saves into a partial file that is finally renamed to the output.
 * Once the partial file is reserved, each failing return has to discard it.
 */
#include "cli/TightenCommand.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "cli/ExportCommand.h"

namespace vorrand::vexal::cli {

namespace {

// "1:02:03.250" or "2:03.250".
QString clock_text(double seconds) {
  // Rounds to whole milliseconds before splitting, so a carry reaches the minutes: 59.9996 becomes
  // 60000 and prints "1:00.000", not "0:60.000". For 3723.25 the parts are 1, 2 and 3.25, and the
  // padding to six characters makes "1:02:03.250".
  const auto millis = static_cast<long long>(seconds * 1000 + 0.5);
  const long long hours = millis / 3600000;
  const long long minutes = millis / 60000 % 60;
  const double rest = static_cast<double>(millis % 60000) / 1000;
  const QString tail = QString("%1").arg(rest, 6, 'f', 3, QChar('0'));
  return hours > 0 ? QString("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QChar('0')).arg(tail)
                   : QString("%1:%2").arg(minutes).arg(tail);
}

QString seconds_text(double seconds) {
  return QString::number(seconds, 'f', 3) + " s";
}

}  // namespace

QString tighten_output_problem(const Options& options, const QString& project, int& exit_code) {
  const QFileInfo output(options.output);
  // The absolute paths match by name, whether or not the file exists. The canonical paths also
  // match an output that reaches the project through a symbolic link; they are empty for a missing
  // file, hence the exists() guard.
  if (output.absoluteFilePath() == QFileInfo(project).absoluteFilePath() ||
      (output.exists() && output.canonicalFilePath() == QFileInfo(project).canonicalFilePath())) {
    exit_code = OutputUnwritable;
    return QString("cannot write \"%1\": it is the project file").arg(options.output);
  }
  if (output.exists() && !options.force) {
    exit_code = OutputExists;
    return QString("\"%1\" exists; use --force to replace it").arg(options.output);
  }
  // `exit_code` is left untouched here, so it means something only when the returned text is not
  // empty.
  return {};
}

int run_tighten(HeadlessProject& headless, const Options& options) {
  ProjectSession& session = headless.session();
  // Audio that cannot be read would count as silence, and its voice would be cut.
  for (const std::string& name : session.UnreadableAudio()) {
    const QString file = QString::fromStdString(name);
    fail_message(QString("audio file %1: \"%2\"")
                     .arg(QString(QFileInfo::exists(file) ? "unreadable" : "missing"), file));
  }
  // Returns after the loop so that one run names all the unreadable files, not just the first.
  if (!session.UnreadableAudio().empty()) {
    return AudioFileMissing;
  }
  KeltoController& model = session.model();
  // The track id stays -1 unless a track was selected, and the search then covers all tracks
  // together.
  PauseSearch search{options.threshold_db, options.min_pause, options.keep, -1};
  if (options.selected_track) {
    const auto tracks = static_cast<int>(kelto_controller_get_number_of_tracks(&model));
    if (*options.selected_track > tracks) {
      fail_message(QString("--selected-track must be a track from 1 to %1, not %2")
                       .arg(tracks)
                       .arg(*options.selected_track));
      return UsageError;
    }
    // The option counts tracks from 1 and the model from 0, so --selected-track 1 asks for index
    // 0.
    search.track_id = kelto_controller_get_track_id_at_index(
        &model, static_cast<std::uint64_t>(*options.selected_track - 1));
  }

  QString partial_problem;
  // Reserved before the search, so an output that cannot be written is reported without waiting
  // for it.
  const std::optional<QString> partial = reserve_partial_file(options.output, partial_problem);
  if (!partial) {
    fail_message(partial_problem);
    return OutputUnwritable;
  }
  const auto discard = [&] {
    std::error_code ignored;
    std::filesystem::remove(partial->toStdString(), ignored);
  };

  ProgressPrinter progress("Finding pauses");
  bool finished = false;
  QString error;
  // Installed before FindPauses starts the search, so no progress or result notice can arrive
  // unheard. `finished` is set even when the search failed; `error` tells the two apart.
  headless.OnNotice([&](const SessionNotice& notice) {
    if (notice.kind == SessionNotice::Kind::PauseSearchProgress) {
      progress.Show(notice.progress);
    } else if (notice.kind == SessionNotice::Kind::PausesFound) {
      finished = true;
      error = QString::fromStdString(notice.detail);
    }
  });
  if (!session.FindPauses(search)) {
    discard();
    fail_message("cannot search for pauses in this project");
    return UsageError;
  }
  headless.RunUntil([&] { return finished; });
  progress.End();
  // RunUntil can return without a result, which counts as a cancellation. The caller prints the
  // message for that status.
  if (!finished) {
    session.CancelPauseSearch();
    discard();
    return Cancelled;
  }
  if (!error.isEmpty()) {
    discard();
    fail_message("finding the pauses failed: " + error);
    return ExportFailed;
  }

  std::vector<Pause> cuts;
  double saved = 0;
  print_line(QString("Pauses of %1 or more under %2 dBFS (%3), each shortened to %4:")
                 .arg(seconds_text(options.min_pause))
                 .arg(options.threshold_db, 0, 'f', 1)
                 .arg(options.selected_track
                          ? QString("track %1 alone").arg(*options.selected_track)
                          : QString("all tracks together"))
                 .arg(seconds_text(options.keep)));
  for (const Pause& pause : session.FoundPauses()) {
    const double gain = time_saved(pause, options.keep);
    // A pause that would gain nothing is left out of the edit, the listing and the count.
    if (gain <= 0) {
      continue;
    }
    cuts.push_back(pause);
    saved += gain;
    print_line(QString("  at %1  pause %2  saved %3")
                   .arg(clock_text(pause.start), seconds_text(pause.length), seconds_text(gain)));
  }
  // All cuts go into one edit, with the positions the search found; nothing is shifted here for
  // earlier cuts.
  session.Apply(edit::ShortenPauses{cuts, options.keep});
  print_line(QString("Saved %1 in %2 %3")
                 .arg(seconds_text(saved))
                 .arg(cuts.size())
                 .arg(cuts.size() == 1 ? "pause" : "pauses"));

  if (!session.Save(partial->toStdString())) {
    discard();
    fail_message(QString("cannot write \"%1\"").arg(options.output));
    return OutputUnwritable;
  }
  std::error_code failure;
  // An existing output keeps its contents until this rename replaces it, so a failed search or
  // save leaves it as it was.
  std::filesystem::rename(partial->toStdString(), options.output.toStdString(), failure);
  if (failure) {
    discard();
    fail_message(QString("cannot write \"%1\": %2")
                     .arg(options.output, QString::fromStdString(failure.message())));
    return OutputUnwritable;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::chmod(options.output.toLocal8Bit().constData(), 0666 & ~mask);
  print_line("Written to " + options.output);
  return Success;
}

}  // namespace vorrand::vexal::cli
