#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "ShellHarness.h"
#include "fixture_files.h"

namespace vorrand::vexal::testing {

// What halvory-cli did: its exit code and what it wrote.
struct CliRun {
  int exit_code = -1;
  QString out;
  QString err;
};

QString cli_program();
// Runs halvory-cli with `arguments` to its end (two minutes at most).
CliRun run_cli(const QStringList& arguments);
QByteArray bytes_of(const std::filesystem::path& path);
// The 16-bit samples of a WAV file's data chunk; none for anything else.
std::vector<std::int16_t> wav_samples(const std::filesystem::path& path);
bool has_partial_files(const halvory::testing::TemporaryFolder& folder);
QString q(const std::filesystem::path& path);
void add_chapter(ShellHarness& shell, double start, const char* title);

// The projects the command line's tests open, saved by the shell in a folder of their own.
struct CliProjects {
  std::optional<halvory::testing::TemporaryFolder> folder;
  // Two tracks, the built-in Gain on the master at -6 dB and two chapters, and the program's own
  // export of it to WAV.
  std::filesystem::path show, window_wav;
  // A clip whose file is gone; an unknown plugin on the master.
  std::filesystem::path missing_audio, missing_plugin;
  // An hour long, to interrupt; speech recorded far too quietly.
  std::filesystem::path long_show, quiet_show;
};
// Makes them in a new folder named `name`; a failure fails the running test function.
void make_cli_projects(CliProjects& projects, const char* name);

// A test class of the command line, with the projects under short names; its initTestCase
// makes them.
class CliProjectsTest : public QObject {
 protected:
  CliProjects projects_;
  std::optional<halvory::testing::TemporaryFolder>& folder_ = projects_.folder;
  const std::filesystem::path& show_ = projects_.show;
  const std::filesystem::path& window_wav_ = projects_.window_wav;
  const std::filesystem::path& missing_audio_ = projects_.missing_audio;
  const std::filesystem::path& missing_plugin_ = projects_.missing_plugin;
  const std::filesystem::path& long_show_ = projects_.long_show;
  const std::filesystem::path& quiet_show_ = projects_.quiet_show;
};

}  // namespace vorrand::vexal::testing
