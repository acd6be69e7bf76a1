// halvory-cli: a project's contents, and its export, without a window or an audio device.

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ExportCommand.h"
#include "cli/HeadlessProject.h"
#include "cli/ProjectInfo.h"
#include "cli/RecoverCommand.h"
#include "cli/TightenCommand.h"
#include "hosting/juce_message_pump.h"
#include "support/OwningCString.h"
#include "support/TerminationSignals.h"
#include "support/VersionText.h"

using namespace vorrand::vexal;
using namespace vorrand::vexal::cli;

namespace {

mode_t file_mode() {
  // umask can only be read by setting it, so it is put back at once. With a mask of 022 the result
  // is 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  QString problem;
  // Arguments are judged before standard output is redirected and before Qt or JUCE starts, so
  // --help, --version and usage errors need neither.
  const std::optional<Options> parsed = parse(arguments, problem);
  if (!parsed) {
    fail_message(problem + " (see halvory-cli --help)");
    return UsageError;
  }
  const Options& options = *parsed;
  if (options.version) {
    print_version("halvory-cli");
    return Success;
  }
  if (options.help) {
    print_help(find_command(options.command));
    return Success;
  }
  // Taken early because the mask belongs to the whole process: for a moment it is 0, and a file
  // created by another thread just then would get wider permissions.
  const mode_t output_mode = file_mode();

  // The libraries log to standard output; keep it for the user's lines and send theirs away.
  out = ::fdopen(::dup(STDOUT_FILENO), "w");
  // `out` already holds a duplicate of the real standard output, so pointing the descriptor
  // elsewhere does not affect it. With --verbose the libraries' lines go to standard error,
  // otherwise they are dropped.
  const int log_target = options.verbose ? ::dup(STDERR_FILENO) : ::open("/dev/null", O_WRONLY);
  ::dup2(log_target, STDOUT_FILENO);
  ::close(log_target);

  // The application, the JUCE runtime and the pump are destroyed in reverse order on return, so
  // the pump goes first and the application last.
  QCoreApplication application(argc, argv);
  application.setOrganizationName("Halvory");
  application.setApplicationName("Halvory");
  const juce::ScopedJuceInitialiser_GUI juce_runtime;
  const JuceMessagePump juce_pump;

  const QFileInfo project_file(options.project);
  if (!project_file.isFile() || !project_file.isReadable()) {
    fail_message(QString("cannot read project \"%1\": %2")
                     .arg(options.project,
                          QString(project_file.exists() ? "permission denied" : "no such file")));
    return ProjectUnreadable;
  }
  // Recovering works on the files alone, so it returns before an engine is created or the project
  // is opened.
  if (options.command == "recover") {
    const int status = run_recover(options, project_file.absoluteFilePath());
    std::fflush(out);
    return status;
  }
  if (options.command == "tighten") {
    // Set only along with a problem text, and returned only then.
    int refused = Success;
    const QString output_problem =
        tighten_output_problem(options, project_file.absoluteFilePath(), refused);
    if (!output_problem.isEmpty()) {
      fail_message(output_problem);
      return refused;
    }
  }
  std::optional<QString> partial;
  if (options.command == "export") {
    const QString output = QFileInfo(options.output).absoluteFilePath();
    if (output == project_file.absoluteFilePath()) {
      fail_message(QString("cannot write \"%1\": it is the project file").arg(options.output));
      return OutputUnwritable;
    }
    // Reserved before the project is opened, so an unwritable output fails early. The file is
    // empty-handed for the other commands: `partial` stays unset for "info" and "tighten".
    partial = reserve_partial_file(options.output, problem);
    if (!partial) {
      fail_message(problem);
      return OutputUnwritable;
    }
  }

  int status = Success;
  {
    QObject signal_owner;
    HeadlessProject headless(options.rate);
    // A termination signal only asks the headless project to stop. Control still comes back
    // through the branches below, so the partial file is removed.
    on_termination_signals(signal_owner, [&headless] { headless.Interrupt(); });
    const std::uint64_t opened = headless.Open(project_file.absoluteFilePath());
    if (opened == open_result::damaged) {
      fail_message(
          QString("cannot open project \"%1\": the file is damaged or not a Halvory project")
              .arg(options.project));
      status = ProjectCorrupted;
    } else if (opened == open_result::too_new) {
      fail_message(QString("cannot open project \"%1\": it was saved by a newer version of "
                           "Halvory than this one (%2)")
                       .arg(options.project, QString(HALVORY_VERSION)));
      status = ProjectTooNew;
    } else if (opened != open_result::success) {
      // Any other failure to open shares the exit code of a damaged project, but its message does
      // not claim damage.
      fail_message(QString("cannot open project \"%1\"").arg(options.project));
      status = ProjectCorrupted;
    } else if (headless.WasInterrupted()) {
      // Catches a signal that came while the project was opening, before a command starts its
      // work.
      status = Cancelled;
    } else if (options.command == "info") {
      status = run_info(headless, options, options.project);
    } else if (options.command == "tighten") {
      status = run_tighten(headless, options);
    } else {
      // Dereferences `partial`, which is set for "export" alone. A new command that needs the open
      // project must get its own branch above this one.
      status = run_export(headless, options, *partial);
    }
  }
  // The export worker has ended with the engine: the partial file is closed.
  if (partial) {
    std::error_code failure;
    if (status == Success) {
      // The output gets its name only after a successful export, so a failed or cancelled one
      // leaves an existing file alone.
      std::filesystem::rename(partial->toStdString(), options.output.toStdString(), failure);
      if (failure) {
        fail_message(QString("cannot write \"%1\": %2")
                         .arg(options.output, QString::fromStdString(failure.message())));
        status = OutputUnwritable;
      } else {
        ::chmod(options.output.toLocal8Bit().constData(), output_mode);
        print_line("Exported to " + options.output);
      }
    }
    // A separate test rather than an else, because a failed rename changes `status` above and its
    // partial file must go too. The error code form of remove does not throw, and its result is
    // ignored.
    if (status != Success) {
      std::filesystem::remove(partial->toStdString(), failure);
    }
  }
  // The one place that reports a cancellation, whether it came while opening or from a command.
  if (status == Cancelled) {
    fail_message("cancelled");
  }
  std::fflush(out);
  return status;
}
