/*
 * Decides whether a project has an autosave worth recovering and writes that work to a separate
 * file. Both entry points get the autosave's state from one helper: recovering turns each state
 * into an exit code, while the line for "info" turns it into text. Recovering refuses the
 * project's own path as output.
 */
#include "cli/RecoverCommand.h"

#include <QDir>
#include <QFileInfo>

#include "session/ProjectSession.h"
#include "support/AppLocations.h"

namespace vorrand::vexal::cli {

namespace {

LeftAutosave left_autosave(const QString& project) {
  return ProjectSession::FindLeftAutosave(project.toStdString(),
                                          autosave_file_for(project).toStdString());
}

// "Show (Recovered).halvory" beside "Show.halvory".
QString default_output(const QString& project) {
  // completeBaseName drops only the last suffix, so "Show.v2.halvory" gives "Show.v2
  // (Recovered).halvory" in the same directory.
  const QFileInfo file(project);
  return file.dir().filePath(file.completeBaseName() + " (Recovered).halvory");
}

}  // namespace

int run_recover(const Options& options, const QString& project) {
  const LeftAutosave left = left_autosave(project);
  const QString autosave = QString::fromStdString(left.path);
  if (left.state == LeftAutosave::State::None) {
    fail_message(
        QString("nothing to recover: \"%1\" has no autosave newer than it").arg(options.project));
    return NothingToRecover;
  }
  if (left.state == LeftAutosave::State::Unreadable) {
    fail_message(QString("cannot recover \"%1\": its autosave \"%2\" is damaged or was written by "
                         "a newer version; it is left as it is")
                     .arg(options.project, autosave));
    return AutosaveUnreadable;
  }
  const QString output = options.output.isEmpty() ? default_output(project) : options.output;
  // Tested before the --force check, so --force cannot make the project's own path acceptable.
  // Both sides are made absolute, so a relative name for the project matches too.
  if (QFileInfo(output).absoluteFilePath() == QFileInfo(project).absoluteFilePath()) {
    fail_message(QString("cannot write \"%1\": it is the project file").arg(output));
    return OutputUnwritable;
  }
  if (QFileInfo::exists(output) && !options.force) {
    fail_message(QString("\"%1\" exists; use --force to replace it").arg(output));
    return OutputExists;
  }
  std::string problem;
  // On failure the reason comes back in `problem` and goes into the message.
  if (!ProjectSession::WriteRecovered(autosave.toStdString(), output.toStdString(), problem)) {
    fail_message(QString("cannot write \"%1\": %2").arg(output, QString::fromStdString(problem)));
    return OutputUnwritable;
  }
  print_line("Recovered to " + output);
  return Success;
}

QString autosave_line(const QString& project) {
  const LeftAutosave left = left_autosave(project);
  const QString autosave = QString::fromStdString(left.path);
  switch (left.state) {
    case LeftAutosave::State::Newer:
      return QString("Autosave: newer unsaved changes in \"%1\" (halvory-cli recover)")
          .arg(autosave);
    case LeftAutosave::State::Unreadable:
      return QString("Autosave: \"%1\" cannot be read").arg(autosave);
    case LeftAutosave::State::None:
      break;
  }
  // Reached for State::None alone, as the other two states return from the switch.
  return {};
}

}  // namespace vorrand::vexal::cli
