#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

// An open project without a window or an audio device. In place of a device the engine is
// prepared once and its audio side is run, silent, from the tick: the playback sequence and
// plugin mounts reach the renderer the way they do on a device, and an export renders exactly
// what the program would.
class HeadlessProject : private SessionObserver {
 public:
  explicit HeadlessProject(int sample_rate);
  ~HeadlessProject() override;
  HeadlessProject(const HeadlessProject&) = delete;
  HeadlessProject& operator=(const HeadlessProject&) = delete;

  // Opens the project and waits until every audio file of it was read or failed to be; answers
  // the model's result (0 for success) at once for a project that does not open.
  std::uint64_t Open(const QString& path);
  // Runs the tick until `done` answers true or Interrupt() was called; answers whether `done`.
  bool RunUntil(const std::function<bool()>& done);
  // Ends the current RunUntil without its condition (a termination signal).
  void Interrupt();
  bool WasInterrupted() const { return interrupted_; }
  // Hands everything sent to the engine so far to its audio side.
  void RunDeviceBlock();
  // Hears the session's notices (export progress and end, messages).
  void OnNotice(std::function<void(const SessionNotice&)> listener) {
    listener_ = std::move(listener);
  }

  struct MissingPlugin {
    QString name;
    QString id;
    QString place;
  };
  // Slots of the project whose plugin could not be restored.
  std::vector<MissingPlugin> MissingPlugins();

  ProjectSession& session() { return session_; }

 private:
  void WillChange(const ProjectChange&) override {}
  void DidChange(const ProjectChange&) override {}
  void Notice(const SessionNotice& notice) override;
  void Tick();

  static constexpr int block_size = 256;
  static constexpr int channel_count = 2;

  ProjectSession session_;
  std::vector<float> silence_;
  QTimer tick_;
  std::function<void()> stop_waiting_;
  std::function<void(const SessionNotice&)> listener_;
  bool interrupted_ = false;
};

}  // namespace vorrand::vexal
