#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// The command line's commands, options, help and output (namespace vorrand::vexal::cli).
namespace vorrand::vexal::cli {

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
  NothingToRecover = 9,
  AutosaveUnreadable = 10,
  OutputExists = 11,
  MeasurementFailed = 12,
  Cancelled = 130,
};

// One entry per command: its usage line(s) and what it does, for "help COMMAND".
struct CommandHelp {
  const char* name;
  const char* usage;
  const char* text;
};

const CommandHelp* find_command(const QString& name);
// Every command's usage, or with a command named, its usage and what it does.
void print_help(const CommandHelp* command);

struct Options {
  QString command;
  QString project;
  QString output;
  QString format;
  int rate = 44100;
  int channels = 2;
  // export: the integrated loudness to normalise to, and the true-peak ceiling.
  std::optional<double> loudness_target;
  std::optional<double> true_peak;
  // export: the MP3's bit rate (by the channel count when none), its mode, and JSON chapters.
  std::optional<int> bit_rate;
  bool variable_bit_rate = false;
  bool json_chapters = false;
  bool measure_loudness = false;  // info: measure the mix
  bool json = false;              // info: as JSON
  // tighten: what a pause is and what it becomes, and the one track (counted from 1) to search.
  double threshold_db = -45;
  double min_pause = 1.0;
  double keep = 0.5;
  std::optional<int> selected_track;
  bool allow_missing_plugins = false;
  bool force = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

// The options of `arguments` (the program's name first), or none with `problem` set.
std::optional<Options> parse(const QStringList& arguments, QString& problem);

// What the program prints for the user; the libraries' diagnostics go elsewhere.
extern FILE* out;
void print_line(const QString& line);
void fail_message(const QString& message);

}  // namespace vorrand::vexal::cli
