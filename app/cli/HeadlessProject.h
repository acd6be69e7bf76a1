#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "hosting/audio_plugin_loader.h"
#include "hosting/audio_plugin_scanner.h"
#include "kelto.h"
#include "orvo.h"
#include "shell/Application.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// Halvory's project view model, model, engine and plugins without a window or an audio device.
// In place of a device the engine is prepared once and its audio side is run, silent, from the
// tick: the playback sequence and plugin mounts reach the renderer the way they do on a device,
// and an export renders exactly what the program would.
class HeadlessProject {
 public:
  HeadlessProject(Application& application, int sample_rate);
  ~HeadlessProject();
  HeadlessProject(const HeadlessProject&) = delete;
  HeadlessProject& operator=(const HeadlessProject&) = delete;

  // Opens the project and waits until every audio file of it was read or failed to be; a project
  // that does not open answers the model's result at once.
  ProjectFileIOState Open(const QString& path);
  // Runs the tick until `done` answers true or Interrupt() was called; answers whether `done`.
  bool RunUntil(const std::function<bool()>& done);
  // Ends the current RunUntil without its condition (a termination signal).
  void Interrupt();
  bool WasInterrupted() const { return interrupted_; }
  // Hands everything sent to the engine so far to its audio side.
  void RunDeviceBlock();

  struct MissingPlugin {
    QString name;
    QString id;
    QString place;
  };
  // Slots of the project whose plugin could not be restored.
  std::vector<MissingPlugin> MissingPlugins() const;

  ProjectViewModel& project() { return *project_; }
  KeltoController& model() { return *controller_; }
  AudioPluginLoader& loader() { return loader_; }

 private:
  void Tick();

  static constexpr int block_size = 256;
  static constexpr int channel_count = 2;

  AudioPluginScanner scanner_;
  AudioPluginLoader loader_;
  OrvoAudioEngine* engine_;
  KeltoController* controller_;
  std::unique_ptr<ProjectViewModel> project_;
  std::vector<float> silence_;
  QTimer tick_;
  std::function<void()> stop_waiting_;
  bool interrupted_ = false;
};

}  // namespace vorrand::vexal
