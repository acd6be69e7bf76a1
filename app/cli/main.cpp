// halvory-cli: a project's contents, and its export, without a window or an audio device.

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

#include "cli/HeadlessProject.h"
#include "hosting/juce_message_pump.h"
#include "shell/OwningCString.h"
#include "shell/TerminationSignals.h"
#include "shell/VersionText.h"

using namespace vorrand::vexal;

namespace {

// Distinct so that scripts can tell the failures apart.
enum ExitCode {
  Success = 0,
  ExportFailed = 1,
  UsageError = 2,
  ProjectUnreadable = 3,
  ProjectCorrupted = 4,
  ProjectTooNew = 5,
  AudioFileMissing = 6,
  PluginMissing = 7,
  OutputUnwritable = 8,
  Cancelled = 130,
};

// One entry per command: its usage line(s) and what it does, for "help COMMAND".
struct CommandHelp {
  const char* name;
  const char* usage;
  const char* text;
};

constexpr CommandHelp command_help[] = {
    {"info", "  halvory-cli info PROJECT [--verbose]\n",
     "Lists the tracks with their clips and effects, the master's effects, the chapters, the\n"
     "total length and which audio files and plugins are missing.\n"},
    {"export",
     "  halvory-cli export PROJECT OUTPUT [--format mp3|wav] [--rate 44100|48000]\n"
     "                     [--channels 1|2] [--allow-missing-plugins] [--verbose]\n",
     "Renders the project as the export window does: an MP3 with the project's chapters, or a\n"
     "WAV. The format follows OUTPUT's extension unless --format names it; the defaults are\n"
     "44100 Hz and two channels. A plugin missing from the catalogue stops the export unless\n"
     "--allow-missing-plugins exports with its slot empty. OUTPUT appears only when complete.\n"},
    {"help", "  halvory-cli help [COMMAND]\n", "Shows this help, or one command's.\n"},
};

constexpr const char* general_help =
    "\n"
    "Shows or exports a Halvory project without a window or an audio device.\n"
    "\n"
    "Commands:\n"
    "  info     the project's tracks, clips, effects, chapters, length and what is missing\n"
    "  export   the project rendered to an MP3 with its chapters, or to a WAV\n"
    "  help     this help, or one command's\n"
    "\n"
    "Options:\n"
    "  --format mp3|wav         the export's format (by default OUTPUT's extension's)\n"
    "  --rate 44100|48000       the export's sample rate in Hz (44100)\n"
    "  --channels 1|2           mono or stereo (2)\n"
    "  --allow-missing-plugins  export with the slots of missing plugins empty\n"
    "  --verbose                show the engine's diagnostic lines on standard error\n"
    "  -h, --help               show this help and exit\n"
    "  --version                show the version and exit\n"
    "\n"
    "Exit codes: 0 done, 1 the export failed while writing, 2 wrong arguments, 3 the project\n"
    "file is missing or unreadable, 4 it is damaged, 5 it was saved by a newer version,\n"
    "6 an audio file is missing or unreadable, 7 a plugin is missing, 8 the output cannot be\n"
    "written, 130 cancelled by Ctrl+C or SIGTERM.\n";

const CommandHelp* find_command(const QString& name) {
  for (const CommandHelp& command : command_help) {
    if (name == command.name) {
      return &command;
    }
  }
  return nullptr;
}

// Every command's usage, or with a command named, its usage and what it does.
void print_help(const CommandHelp* command) {
  std::fputs("Usage:\n", stdout);
  if (command != nullptr) {
    std::printf("%s\n%s", command->usage, command->text);
    return;
  }
  for (const CommandHelp& each : command_help) {
    std::fputs(each.usage, stdout);
  }
  std::fputs("  halvory-cli --help | --version\n", stdout);
  std::fputs(general_help, stdout);
}

struct Options {
  QString command;
  QString project;
  QString output;
  QString format;
  int rate = 44100;
  int channels = 2;
  bool allow_missing_plugins = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

// What the program prints for the user; the libraries' diagnostics go elsewhere.
FILE* out = stdout;

void fail_message(const QString& message) {
  std::fprintf(stderr, "halvory-cli: %s\n", message.toLocal8Bit().constData());
}

std::optional<Options> parse(const QStringList& arguments, QString& problem) {
  Options options;
  QStringList positional;
  for (int i = 1; i < arguments.size(); ++i) {
    QString argument = arguments[i];
    QString value;
    const bool takes_value = argument.startsWith("--format") || argument.startsWith("--rate") ||
                             argument.startsWith("--channels");
    if (takes_value) {
      const qsizetype equals = argument.indexOf('=');
      if (equals >= 0) {
        value = argument.mid(equals + 1);
        argument.truncate(equals);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        problem = argument + " needs a value";
        return std::nullopt;
      }
    }
    if (argument == "--format") {
      options.format = value.toLower();
      if (options.format != "mp3" && options.format != "wav") {
        problem = "--format must be mp3 or wav, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--rate") {
      options.rate = value.toInt();
      if (options.rate != 44100 && options.rate != 48000) {
        problem = "--rate must be 44100 or 48000, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--channels") {
      options.channels = value.toInt();
      if (options.channels != 1 && options.channels != 2) {
        problem = "--channels must be 1 or 2, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--allow-missing-plugins") {
      options.allow_missing_plugins = true;
    } else if (argument == "--verbose") {
      options.verbose = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument.startsWith("-") && argument != "-") {
      problem = "unknown option '" + argument + "'";
      return std::nullopt;
    } else {
      positional << argument;
    }
  }
  if (options.version) {
    return options;
  }
  if (!positional.isEmpty() && positional.first() == "help") {
    options.help = true;
    positional.removeFirst();
    if (positional.size() > 1) {
      problem = "help takes one COMMAND at most";
      return std::nullopt;
    }
  }
  if (options.help) {
    options.command = positional.value(0);
    if (!options.command.isEmpty() && find_command(options.command) == nullptr) {
      problem = "unknown command '" + options.command + "'";
      return std::nullopt;
    }
    return options;
  }
  if (positional.isEmpty()) {
    problem = "no command given";
    return std::nullopt;
  }
  options.command = positional.takeFirst();
  const qsizetype wanted = options.command == "info" ? 1 : options.command == "export" ? 2 : -1;
  if (wanted < 0) {
    problem = "unknown command '" + options.command + "'";
    return std::nullopt;
  }
  if (positional.size() != wanted) {
    problem = options.command == "info" ? "info takes one PROJECT"
                                        : "export takes a PROJECT and an OUTPUT";
    return std::nullopt;
  }
  options.project = positional[0];
  if (wanted == 2) {
    options.output = positional[1];
    if (options.format.isEmpty()) {
      options.format = options.output.endsWith(".wav", Qt::CaseInsensitive) ? "wav" : "mp3";
    }
  }
  return options;
}

QString time_text(double seconds) {
  const auto millis = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000));
  return QString("%1:%2.%3")
      .arg(millis / 60000)
      .arg((millis / 1000) % 60, 2, 10, QChar('0'))
      .arg(millis % 1000, 3, 10, QChar('0'));
}

QString owned(char* text) {
  return q_string_from_owning_c_string(text, kelto_c_string_release);
}

void print_line(const QString& line) {
  std::fprintf(out, "%s\n", line.toLocal8Bit().constData());
}

void print_effects(HeadlessProject& headless, std::int64_t owner, const QString& indent) {
  KeltoController& model = headless.model();
  const auto slot_count = orvo_get_plugin_slot_count_max_per_output_channel();
  bool any = false;
  for (std::uint64_t slot = 0; slot < slot_count; ++slot) {
    const std::int64_t id = kelto_controller_get_plugin_slot_id(&model, owner, slot);
    if (id < 0) {
      continue;
    }
    const auto slot_id = static_cast<std::uint64_t>(id);
    QString line = QString("%1effect slot %2: %3 (%4)")
                       .arg(indent)
                       .arg(slot + 1)
                       .arg(owned(kelto_controller_copy_plugin_name(&model, slot_id)),
                            owned(kelto_controller_copy_plugin_description_id(&model, slot_id)));
    if (kelto_controller_get_is_plugin_bypassed(&model, slot_id)) {
      line += ", bypassed";
    }
    if (!headless.loader().GetLoadedPlugin(slot_id)) {
      line += ", MISSING";
    }
    print_line(line);
    any = true;
  }
  if (!any) {
    print_line(indent + "no effects");
  }
}

void print_info(HeadlessProject& headless, const QString& path) {
  KeltoController& model = headless.model();
  print_line("Project: " + QFileInfo(path).absoluteFilePath());
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&model);
  double length = 0;
  QStringList lines;
  for (std::uint64_t row = 0; row < tracks; ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    const std::uint64_t clips = kelto_controller_get_number_of_clips(&model, track);
    for (std::uint64_t i = 0; i < clips; ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      length = std::max(length, kelto_clip_get_track_region(&model, clip).to_sec);
    }
  }
  print_line(QString("Length: %1 (%2 s)").arg(time_text(length)).arg(length, 0, 'f', 3));
  print_line(QString("Tracks: %1").arg(tracks));
  for (std::uint64_t row = 0; row < tracks; ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    const std::uint64_t clips = kelto_controller_get_number_of_clips(&model, track);
    print_line(QString("  %1. %2: %3 clip(s)")
                   .arg(row + 1)
                   .arg(owned(kelto_track_copy_name(&model, track)))
                   .arg(clips));
    for (std::uint64_t i = 0; i < clips; ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      const KeltoAudioRegion placed = kelto_clip_get_track_region(&model, clip);
      print_line(QString("     clip %1: %2 to %3, %4")
                     .arg(i + 1)
                     .arg(time_text(placed.from_sec), time_text(placed.to_sec),
                          owned(kelto_clip_get_source_audio_id(&model, clip))));
    }
    print_effects(headless, static_cast<std::int64_t>(track), "     ");
  }
  print_line("Master:");
  print_effects(headless, -1, "     ");
  const std::uint64_t chapters = kelto_controller_get_number_of_chapters(&model);
  print_line(QString("Chapters: %1").arg(chapters));
  for (std::uint64_t i = 0; i < chapters; ++i) {
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    print_line(QString("  %1. %2 %3")
                   .arg(i + 1)
                   .arg(time_text(kelto_chapter_from_sec(&model, chapter)),
                        owned(kelto_chapter_copy_title(&model, chapter))));
  }
  const auto& unreadable = headless.project().GetUnreadableProjectAudio();
  print_line(QString("Missing audio files: %1").arg(unreadable.size()));
  for (const QString& file : unreadable) {
    print_line("  " + file);
  }
  const auto plugins = headless.MissingPlugins();
  print_line(QString("Missing plugins: %1").arg(plugins.size()));
  for (const auto& plugin : plugins) {
    print_line(QString("  %1 (%2) on the %3").arg(plugin.name, plugin.id, plugin.place));
  }
}

// A bar redrawn in place on a terminal; otherwise a line per whole percent.
class ProgressPrinter {
 public:
  ProgressPrinter() : terminal_(::isatty(::fileno(out)) != 0) {}

  void Show(double fraction) {
    const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
    if (percent == last_percent_) {
      return;
    }
    last_percent_ = percent;
    if (terminal_) {
      constexpr int width = 40;
      const int filled = percent * width / 100;
      std::fprintf(out, "\rExporting [%s%s] %3d%%", std::string(filled, '#').c_str(),
                   std::string(width - filled, '-').c_str(), percent);
    } else {
      std::fprintf(out, "Exporting: %d%%\n", percent);
    }
    std::fflush(out);
  }

  void End() {
    if (terminal_ && last_percent_ >= 0) {
      std::fprintf(out, "\n");
      std::fflush(out);
    }
  }

 private:
  bool terminal_;
  int last_percent_ = -1;
};

mode_t file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A writable place beside OUTPUT for the file being written; it gets OUTPUT's name only once
// complete, so no half-written file ever carries it.
std::optional<QString> reserve_partial_file(const QString& output, QString& problem) {
  const QFileInfo target(output);
  if (target.isDir()) {
    problem = QString("cannot write \"%1\": it is a folder").arg(output);
    return std::nullopt;
  }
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
  QTemporaryFile partial(target.absolutePath() + "/." + target.fileName() + ".XXXXXX.part");
  partial.setAutoRemove(false);
  if (!partial.open()) {
    problem = QString("cannot write \"%1\": the folder \"%2\" is not writable")
                  .arg(output, folder.absoluteFilePath());
    return std::nullopt;
  }
  return partial.fileName();
}

int run_export(HeadlessProject& headless, const Options& options, const QString& partial) {
  ProjectViewModel& project = headless.project();
  const auto& unreadable = project.GetUnreadableProjectAudio();
  if (!unreadable.empty()) {
    for (const QString& file : unreadable) {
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
  QObject::connect(&project, &ProjectViewModel::exportProgressChanged, &project, [&] {
    const double value = project.property("exportProgress").toDouble();
    if (value >= 0) {
      progress.Show(value);
    }
  });
  bool finished = false;
  QString finished_path;
  QString error;
  QObject::connect(&project, &ProjectViewModel::exportFinished, &project,
                   [&](const QString& path, const QString& message) {
                     finished = true;
                     finished_path = path;
                     error = message;
                   });
  project.exportAudioFile(QUrl::fromLocalFile(partial), options.format.toUpper(), options.rate,
                          options.channels);
  headless.RunUntil([&] { return finished; });
  if (!finished) {
    progress.End();
    return Cancelled;  // the caller ends the worker before the partial file goes
  }
  if (!error.isEmpty() || finished_path.isEmpty()) {
    progress.End();
    fail_message(QString("export to \"%1\" failed: %2")
                     .arg(options.output, error.isEmpty() ? "it was cancelled" : error));
    return ExportFailed;
  }
  progress.Show(1.0);
  progress.End();
  return Success;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  QString problem;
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
  const mode_t output_mode = file_mode();

  // The libraries log to standard output; keep it for the user's lines and send theirs away.
  out = ::fdopen(::dup(STDOUT_FILENO), "w");
  const int log_target = options.verbose ? ::dup(STDERR_FILENO) : ::open("/dev/null", O_WRONLY);
  ::dup2(log_target, STDOUT_FILENO);
  ::close(log_target);

  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);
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
  std::optional<QString> partial;
  if (options.command == "export") {
    const QString output = QFileInfo(options.output).absoluteFilePath();
    if (output == project_file.absoluteFilePath()) {
      fail_message(QString("cannot write \"%1\": it is the project file").arg(options.output));
      return OutputUnwritable;
    }
    partial = reserve_partial_file(options.output, problem);
    if (!partial) {
      fail_message(problem);
      return OutputUnwritable;
    }
  }

  int status = Success;
  {
    QObject signal_owner;
    HeadlessProject headless(application, options.rate);
    on_termination_signals(signal_owner, [&headless] { headless.Interrupt(); });
    const ProjectFileIOState opened = headless.Open(project_file.absoluteFilePath());
    if (opened == ProjectFileIOStateClass::FileCorrupted) {
      fail_message(
          QString("cannot open project \"%1\": the file is damaged or not a Halvory project")
              .arg(options.project));
      status = ProjectCorrupted;
    } else if (opened == ProjectFileIOStateClass::AppOutdated) {
      fail_message(QString("cannot open project \"%1\": it was saved by a newer version of "
                           "Halvory than this one (%2)")
                       .arg(options.project, QString(ProjectViewModel::app_version)));
      status = ProjectTooNew;
    } else if (opened != ProjectFileIOStateClass::Success) {
      fail_message(QString("cannot open project \"%1\"").arg(options.project));
      status = ProjectCorrupted;
    } else if (headless.WasInterrupted()) {
      status = Cancelled;
    } else if (options.command == "info") {
      print_info(headless, options.project);
    } else {
      status = run_export(headless, options, *partial);
    }
  }
  // The export worker has ended with the engine: the partial file is closed.
  if (partial) {
    std::error_code failure;
    if (status == Success) {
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
    if (status != Success) {
      std::filesystem::remove(partial->toStdString(), failure);
    }
  }
  if (status == Cancelled) {
    fail_message("cancelled");
  }
  std::fflush(out);
  return status;
}
