#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace orvo {

// The events the engine reports to the interface, collected by AudioEngine::update in the order
// they happened. The alternatives' order is the type code on the function interface.
namespace engine_update {
struct PlaybackStateChanged {
  bool is_playing = false;
};
struct RecordingStateChanged {
  bool is_recording = false;
  std::string path;  // the finished recording; empty when there was none
};
struct BufferCreated {
  std::string id;
  double duration = 0.0;
};
struct BufferUpdated {
  std::string id;
};
struct BufferCompleted {
  std::string id;
};
struct ImportFailed {
  std::string path;
  std::string error;
};
struct MasterCacheUpdated {};
struct ExportStarted {};
struct ExportProgress {
  double total = 0.0;
  double done = 0.0;
};
struct ExportFinished {
  std::string path;                  // empty when cancelled
  std::optional<std::string> error;  // none on success
};
struct PluginReturned {
  void* handle = nullptr;
};
// Writing a take failed (a full disk): the recording stopped and its file keeps what was written.
struct RecordingFailed {
  std::string path;
  std::string error;
};
// A loudness measurement ended; its report is the engine's last one. The error is "cancelled"
// for one that was.
struct LoudnessMeasured {
  std::optional<std::string> error;
};
}  // namespace engine_update

using AudioEngineUpdate = std::variant<
    engine_update::PlaybackStateChanged, engine_update::RecordingStateChanged,
    engine_update::BufferCreated, engine_update::BufferUpdated, engine_update::BufferCompleted,
    engine_update::ImportFailed, engine_update::MasterCacheUpdated, engine_update::ExportStarted,
    engine_update::ExportProgress, engine_update::ExportFinished, engine_update::PluginReturned,
    engine_update::RecordingFailed, engine_update::LoudnessMeasured>;

static_assert(std::variant_size_v<AudioEngineUpdate> == 13);

}  // namespace orvo
