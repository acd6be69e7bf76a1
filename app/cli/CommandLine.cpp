/*
 * Turns the program's arguments into a checked Options value, holds the help texts, and prints
 * lines for the user. parse looks up the command first, because the meaning of --loudness depends
 * on it, then reads the options in one pass, and last checks what can be judged once all of them
 * are known. The first problem ends the parse with a message and no options. Results go through
 * the shared stream `out`, which the progress display and the JSON output use as well, while
 * failures and warnings go to standard error.
 */
#include "cli/CommandLine.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace vorrand::vexal::cli {

namespace {

// Searched by find_command and printed in this order by print_help. Apart from help, which parse
// handles itself, a command added here needs a branch in usage_problem too, or parse refuses it as
// unknown. Each string carries its own line ends, since the printing adds none after the last
// line.
constexpr CommandHelp command_help[] = {
    {"info",
     "  halvory-cli info PROJECT [--loudness [--rate 44100|48000] [--channels 1|2]] [--json]\n"
     "                   [--verbose]\n",
     "Lists the tracks with their clips and effects, the master's effects, the chapters, the\n"
     "total length and which audio files and plugins are missing. --loudness renders the mix as\n"
     "an export would (44100 Hz and two channels unless told otherwise) and adds its EBU R128\n"
     "integrated loudness, loudness range, true peak and sample peak. --json prints it all as\n"
     "one JSON object; a figure of silence is null there.\n"},
    {"export",
     "  halvory-cli export PROJECT OUTPUT [--format mp3|wav] [--rate 44100|48000]\n"
     "                     [--channels 1|2] [--loudness LUFS [--true-peak DBTP]]\n"
     "                     [--bitrate 64|96|128|160|192] [--vbr] [--json-chapters]\n"
     "                     [--allow-missing-plugins] [--verbose]\n",
     "Renders the project as the export window does: an MP3 with the project's chapters, or a\n"
     "WAV. The format follows OUTPUT's extension unless --format names it; the defaults are\n"
     "44100 Hz and two channels. A plugin missing from the catalogue stops the export unless\n"
     "--allow-missing-plugins exports with its slot empty. OUTPUT appears only when complete.\n"
     "With --loudness the mix is rendered twice: once to measure it, then through the gain that\n"
     "brings it to LUFS integrated (-16 for stereo podcasts, -19 for mono, -23 for broadcast),\n"
     "with a true-peak limiter when the peaks would pass DBTP (-1 by default). The written\n"
     "file's figures are printed, with a warning when the gain is large or the limiter worked\n"
     "on more than 1 % of the mix. An MP3 is encoded at --bitrate kbit/s (64 for one channel,\n"
     "128 for two by default), constant unless --vbr asks for that average; --json-chapters\n"
     "also writes OUTPUT's name with .chapters.json (Podcasting 2.0) and the chapters' pictures\n"
     "beside it. The episode's details go into the MP3's tag or the WAV's INFO chunk; what the\n"
     "export left out or would have done better otherwise is printed as warnings.\n"},
    {"recover", "  halvory-cli recover PROJECT [OUTPUT] [--force]\n",
     "Writes the work that the project's autosave holds, left by a session that ended without\n"
     "saving, to OUTPUT (by default the project's name with \" (Recovered)\" beside it). An\n"
     "existing OUTPUT is replaced only with --force. The autosave itself stays as it is.\n"},
    {"tighten",
     "  halvory-cli tighten PROJECT OUTPUT [--threshold DBFS] [--min-pause SECONDS]\n"
     "                      [--keep SECONDS] [--selected-track N] [--force]\n",
     "Shortens the pauses of a conversation and writes the result to the project file OUTPUT;\n"
     "PROJECT stays as it is. A pause is at least --min-pause seconds (1.0) during which every\n"
     "unmuted track stays below --threshold dBFS (-45, measured over 10 ms), so that one voice\n"
     "answering another is never cut; with --selected-track the pauses of track N (counted\n"
     "from 1) alone are found. Each pause becomes --keep seconds (0.5):\n"
     "its middle is taken out of every track and the later chapters move up, with short fades\n"
     "at the cut. Each cut is printed with the time it saved. An existing OUTPUT is replaced\n"
     "only with --force.\n"},
    {"help", "  halvory-cli help [COMMAND]\n", "Shows this help, or one command's.\n"},
};

// Follows the usage lines in the general help, hence the blank line at its start. The defaults,
// ranges and exit codes are repeated by hand from Options, parse and ExitCode, so a change there
// has to be made here too.
constexpr const char* general_help =
    "\n"
    "Shows or exports a Halvory project without a window or an audio device.\n"
    "\n"
    "Commands:\n"
    "  info     the project's tracks, clips, effects, chapters, length and what is missing\n"
    "  export   the project rendered to an MP3 with its chapters, or to a WAV\n"
    "  recover  the unsaved work of the project's autosave, written to a project file\n"
    "  tighten  the project with its pauses shortened, written to a new project file\n"
    "  help     this help, or one command's\n"
    "\n"
    "Options:\n"
    "  --format mp3|wav         the export's format (by default OUTPUT's extension's)\n"
    "  --rate 44100|48000       the export's sample rate in Hz (44100)\n"
    "  --channels 1|2           mono or stereo (2)\n"
    "  --loudness               info: measure the mix's loudness\n"
    "  --loudness LUFS          export: normalise to this integrated loudness (-70 to -5)\n"
    "  --true-peak DBTP         export: the ceiling of the true peak (-1; -9 to 0)\n"
    "  --json                   info: print the summary as JSON\n"
    "  --allow-missing-plugins  export with the slots of missing plugins empty\n"
    "  --threshold DBFS         tighten: the level under which a pause lies (-45)\n"
    "  --min-pause SECONDS      tighten: the shortest pause shortened (1.0)\n"
    "  --keep SECONDS           tighten: what each pause becomes (0.5)\n"
    "  --selected-track N       tighten: find the pauses on track N alone, cut all tracks\n"
    "  --force                  let recover or tighten replace an existing OUTPUT\n"
    "  --verbose                show the engine's diagnostic lines on standard error\n"
    "  -h, --help               show this help and exit\n"
    "  --version                show the version and exit\n"
    "\n"
    "Exit codes: 0 done, 1 the export failed while writing, 2 wrong arguments, 3 the project\n"
    "file is missing or unreadable, 4 it is damaged, 5 it was saved by a newer version,\n"
    "6 an audio file is missing or unreadable, 7 a plugin is missing, 8 the output cannot be\n"
    "written, 9 there is no autosave newer than the project, 10 the autosave is damaged,\n"
    "11 OUTPUT exists (recover or tighten without --force), 12 the loudness could not be "
    "measured,\n"
    "130 cancelled by Ctrl+C or SIGTERM.\n";

// What is wrong with `count` arguments after `command`; empty when nothing.
QString usage_problem(const QString& command, qsizetype count) {
  // `count` leaves out the command itself, which parse has already taken from the list.
  if (command == "info") {
    return count == 1 ? QString() : "info takes one PROJECT";
  }
  if (command == "export") {
    return count == 2 ? QString() : "export takes a PROJECT and an OUTPUT";
  }
  if (command == "tighten") {
    return count == 2 ? QString() : "tighten takes a PROJECT and an OUTPUT";
  }
  if (command == "recover") {
    return count == 1 || count == 2 ? QString() : "recover takes a PROJECT and an optional OUTPUT";
  }
  // help does not get this far: parse answers it before it asks about the usage.
  return "unknown command '" + command + "'";
}

// The command: the first argument that is neither an option nor an option's value.
QString command_of(const QStringList& arguments) {
  // Index 0 is the program's name.
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    // An option written apart from its value hides the next argument: in "--rate 48000 export" the
    // 48000 must not pass for the command. The joined form "--rate=48000" is one argument with a
    // dash and needs no skipping. --loudness is not listed because whether it takes a value
    // depends on the command sought here; in "--loudness -16 export" the dash of -16 gets it
    // passed over.
    if (argument == "--format" || argument == "--rate" || argument == "--channels" ||
        argument == "--true-peak" || argument == "--bitrate" || argument == "--threshold" ||
        argument == "--min-pause" || argument == "--keep" || argument == "--selected-track") {
      ++i;
    } else if (!argument.startsWith("-") || argument == "-") {
      return argument;
    }
  }
  // With no command the answer is empty, and parse then reads --loudness as the switch without a
  // value.
  return {};
}

// A decibel value within [lowest, highest], or none.
std::optional<double> decibel_value(const QString& text, double lowest, double highest) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// A finite number, or none.
std::optional<double> number_value(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  // No range is applied here; the callers in parse add their own, such as below 0 for the
  // threshold.
  return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

}  // namespace

const CommandHelp* find_command(const QString& name) {
  // The comparison minds case, so "Export" is not found. The pointer leads into the constant table
  // and stays valid as long as the program runs; null means there is no such command.
  for (const CommandHelp& command : command_help) {
    if (name == command.name) {
      return &command;
    }
  }
  return nullptr;
}

void print_help(const CommandHelp* command) {
  // Help is written to stdout itself and not to `out`, so pointing `out` elsewhere does not move
  // it.
  std::fputs("Usage:\n", stdout);
  if (command != nullptr) {
    // The texts are passed as arguments and not as the format, because export's contains a percent
    // sign.
    std::printf("%s\n%s", command->usage, command->text);
    return;
  }
  for (const CommandHelp& each : command_help) {
    std::fputs(each.usage, stdout);
  }
  std::fputs("  halvory-cli --help | --version\n", stdout);
  std::fputs(general_help, stdout);
}

// It can be pointed at another stream, which has to happen before a ProgressPrinter is made, since
// that checks for a terminal once, in its constructor.
FILE* out = stdout;

void print_line(const QString& line) {
  // Converted to the locale's encoding; the temporary bytes live until the call returns.
  std::fprintf(out, "%s\n", line.toLocal8Bit().constData());
}

// Kept off `out` so that warnings do not end up among the results, such as the JSON of info.
void fail_message(const QString& message) {
  std::fprintf(stderr, "halvory-cli: %s\n", message.toLocal8Bit().constData());
}

// Options may stand before, between or after the plain arguments, and of a repeated option the
// last value counts. An invalid option is reported even beside --help or --version, because those
// take effect after the whole list has been read.
std::optional<Options> parse(const QStringList& arguments, QString& problem) {
  Options options;
  QStringList positional;
  // Options holds plain defaults for the threshold, the shortest pause and the length kept, so it
  // cannot show whether one was given. This flag remembers it for the check after the loop.
  bool tighten_options = false;
  // --loudness takes a target only for export; for info it asks for a measurement.
  const bool export_command = command_of(arguments) == "export";
  for (int i = 1; i < arguments.size(); ++i) {
    QString argument = arguments[i];
    QString value;
    // Matching the beginning covers both "--rate 48000" and "--rate=48000". A new option with a
    // value has to be added here and in command_of; left out there, its value could be taken for
    // the command.
    const bool takes_value =
        argument.startsWith("--format") || argument.startsWith("--rate") ||
        argument.startsWith("--channels") || argument.startsWith("--true-peak") ||
        argument.startsWith("--bitrate") || argument.startsWith("--threshold") ||
        argument.startsWith("--min-pause") || argument.startsWith("--keep") ||
        argument.startsWith("--selected-track") ||
        (export_command && argument.startsWith("--loudness"));
    if (takes_value) {
      const qsizetype equals = argument.indexOf('=');
      // Both forms end up alike: "--rate=48000" leaves "--rate" in `argument` and "48000" in
      // `value`. The value is copied out before the argument is cut at the sign.
      if (equals >= 0) {
        value = argument.mid(equals + 1);
        argument.truncate(equals);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, which is what lets a negative level
        // such as "--loudness -16" through. Stepping `i` keeps it from being read again as an
        // argument of its own.
        value = arguments[++i];
      } else {
        problem = argument + " needs a value";
        return std::nullopt;
      }
    }
    if (argument == "--format") {
      // Lower-cased so that "MP3" is accepted and later comparisons need one spelling; the message
      // quotes what was typed.
      options.format = value.toLower();
      if (options.format != "mp3" && options.format != "wav") {
        problem = "--format must be mp3 or wav, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--rate") {
      // toInt gives 0 for text that is not a number. 0 is not an allowed rate, so the one test
      // catches that too; --channels and --bitrate rely on the same.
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
    } else if (argument == "--loudness" && export_command) {
      // This branch has to come before the plain --loudness below, which would otherwise take
      // export's option as well and drop its target.
      options.loudness_target = decibel_value(value, -70, -5);
      if (!options.loudness_target) {
        problem = "--loudness must be a loudness in LUFS from -70 to -5, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--loudness") {
      // No value is split off in this case, so "info --loudness=-16" keeps its whole text and ends
      // as an unknown option.
      options.measure_loudness = true;
    } else if (argument == "--true-peak") {
      // Whether a loudness target goes with it is checked after the loop, since --loudness may
      // still follow.
      options.true_peak = decibel_value(value, -9, 0);
      if (!options.true_peak) {
        problem = "--true-peak must be a level in dBTP from -9 to 0, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--bitrate") {
      options.bit_rate = value.toInt();
      if (!QList<int>{64, 96, 128, 160, 192}.contains(*options.bit_rate)) {
        problem = "--bitrate must be 64, 96, 128, 160 or 192, not '" + value + "'";
        return std::nullopt;
      }
    } else if (argument == "--threshold") {
      const std::optional<double> threshold = number_value(value);
      if (!threshold || !(*threshold < 0)) {
        problem = "--threshold must be a level in dBFS below 0, not '" + value + "'";
        return std::nullopt;
      }
      options.threshold_db = *threshold;
      tighten_options = true;
    } else if (argument == "--min-pause") {
      const std::optional<double> seconds = number_value(value);
      if (!seconds || !(*seconds > 0)) {
        problem = "--min-pause must be a length in seconds above 0, not '" + value + "'";
        return std::nullopt;
      }
      options.min_pause = *seconds;
      tighten_options = true;
    } else if (argument == "--keep") {
      const std::optional<double> seconds = number_value(value);
      // Nothing kept would leave no silence for the cut's fades.
      if (!seconds || !(*seconds > 0)) {
        problem = "--keep must be a length in seconds above 0, not '" + value + "'";
        return std::nullopt;
      }
      options.keep = *seconds;
      tighten_options = true;
    } else if (argument == "--selected-track") {
      bool ok = false;
      options.selected_track = value.toInt(&ok);
      // How many tracks there are is unknown until the project is open, so the number gets no
      // upper limit here.
      if (!ok || *options.selected_track < 1) {
        problem = "--selected-track must be a track number from 1, not '" + value + "'";
        return std::nullopt;
      }
      tighten_options = true;
    } else if (argument == "--vbr") {
      options.variable_bit_rate = true;
    } else if (argument == "--json-chapters") {
      options.json_chapters = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--allow-missing-plugins") {
      options.allow_missing_plugins = true;
    } else if (argument == "--force") {
      options.force = true;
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
      // A lone "-" lands here too, just as command_of counts it as a plain argument.
      positional << argument;
    }
  }
  // --version comes before --help and before the checks of the command, so it works without a
  // PROJECT.
  if (options.version) {
    return options;
  }
  // "help export" and "export --help" meet here: with the word help removed, both leave export as
  // the first plain argument.
  if (!positional.isEmpty() && positional.first() == "help") {
    options.help = true;
    positional.removeFirst();
    if (positional.size() > 1) {
      problem = "help takes one COMMAND at most";
      return std::nullopt;
    }
  }
  if (options.help) {
    // Empty when no command was named, which is accepted. With --help the arguments after the
    // command are not counted, so "export --help" needs no files.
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
  const QString usage = usage_problem(options.command, positional.size());
  if (!usage.isEmpty()) {
    problem = usage;
    return std::nullopt;
  }
  // usage_problem has accepted at least one argument, so the first exists. OUTPUT may be absent,
  // and value(1) then gives an empty string.
  options.project = positional[0];
  options.output = positional.value(1);
  // A target is stored for export alone, so this turns --true-peak away with the other commands as
  // well.
  if (options.true_peak && !options.loudness_target) {
    problem = "--true-peak needs export --loudness";
    return std::nullopt;
  }
  if (tighten_options && options.command != "tighten") {
    problem = "--threshold, --min-pause, --keep and --selected-track are for tighten";
    return std::nullopt;
  }
  // A pause must get shorter. The defaults 0.5 and 1.0 pass, but "--min-pause 0.4" alone fails,
  // because 0.5 s would still be kept; equal lengths fail too, as nothing would be cut.
  if (options.command == "tighten" && !(options.keep < options.min_pause)) {
    problem = QString("--keep (%1 s) must be shorter than --min-pause (%2 s)")
                  .arg(options.keep)
                  .arg(options.min_pause);
    return std::nullopt;
  }
  if (options.command == "export") {
    if (options.format.isEmpty()) {
      // "Talk.WAV" gives wav; another ending, or none, gives mp3.
      options.format = options.output.endsWith(".wav", Qt::CaseInsensitive) ? "wav" : "mp3";
    }
    // Tested once the format is settled, so that --vbr with an OUTPUT ending in .wav is refused
    // even without --format. bit_rate has no default in Options, so a value there means that the
    // user gave one.
    if (options.format == "wav" &&
        (options.bit_rate || options.variable_bit_rate || options.json_chapters)) {
      problem = "--bitrate, --vbr and --json-chapters are for MP3 exports";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace vorrand::vexal::cli
