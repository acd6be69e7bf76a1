#pragma once

#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "hosting/audio_connection.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/audio_plugin_scanner.h"
#include "jack_server.h"
#include "kelto.h"
#include "orvo.h"
#include "shell/Application.h"
#include "viewmodels/ClipListViewModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal::testing {

// Halvory without its window: the project session, the project view model, a real JACK server with
// the dummy back end as the audio device and the 8 ms tick, wired and torn down in the program's
// own order.
class ShellHarness {
 public:
  // Without `with_device` no audio device runs until StartDevice.
  explicit ShellHarness(bool with_device = true);
  ~ShellHarness();
  ShellHarness(const ShellHarness&) = delete;
  ShellHarness& operator=(const ShellHarness&) = delete;

  // Starts the JACK server and the device connection; false when the server did not come up.
  bool StartDevice();

  ProjectSession& session() { return *session_; }
  ProjectViewModel& project() { return *project_; }
  KeltoController& model() { return session_->model(); }
  OrvoAudioEngine& engine() { return session_->engine(); }
  AudioPluginLoader& loader() { return session_->loader(); }
  AudioPluginScanner& scanner() { return session_->scanner(); }
  // Null until the device started.
  AudioConnection* connection() { return connection_.get(); }

  // Adds a track at the end and answers its id.
  std::uint64_t AddTrack();
  // Imports `file` to `track_index` at `start` and waits until its clip is in the model.
  bool Import(const std::filesystem::path& file, int track_index, double start);
  // Plays from the start and waits until the master's left peak reaches `level` (0..1).
  bool PlaysAtLeast(float level);
  // The loudest normalised master peak seen while playing from the start to `seconds`; -1 when
  // the playhead never got there.
  float LoudestMasterPeakUntil(double seconds);

 private:
  std::optional<halvory::testing::JackServer> jack_;
  std::unique_ptr<ProjectSession> session_;
  std::unique_ptr<ProjectViewModel> project_;
  std::unique_ptr<AudioConnection> connection_;
  QTimer tick_;
};

// Everything of a project that undo restores, in a form that compares and prints: the tracks in
// order with their names, their clips with source, regions and fades, the chapters and the
// master gain. Selection, arming, gains, mute, solo, slots and the playhead are left out.
struct ProjectState {
  QString text;
  friend bool operator==(const ProjectState&, const ProjectState&) = default;
};
ProjectState project_state(KeltoController& model);
// The ids of the selected clips of every track, in track order.
std::vector<std::uint64_t> selected_clips(KeltoController& model);
// How many clips all tracks hold.
std::uint64_t clip_count(KeltoController& model);

// The application object of the test program.
Application& application();
// A tone of `seconds` at `amplitude` (0..1) made with sox; stereo, 44.1 kHz, 16-bit.
std::filesystem::path make_tone(const halvory::testing::TemporaryFolder& folder,
                                const std::string& name, double seconds, double amplitude = 0.5);
QUrl url_of(const std::filesystem::path& path);
// The live instance in a slot of a track (by id) or of the master (-1); none for an empty slot.
std::shared_ptr<AbstractPluginInstance> plugin_at(ShellHarness& shell, std::int64_t owner,
                                                  std::uint64_t slot);

}  // namespace vorrand::vexal::testing
