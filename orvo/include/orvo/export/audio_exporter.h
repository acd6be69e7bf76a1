#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "halvory/channel.h"
#include "orvo/engine/audio_renderer.h"
#include "orvo/export/chapter_sequence.h"

namespace orvo {

namespace export_command {
struct Start {
  std::shared_ptr<AudioRenderer> renderer;  // the export's own, offline
  std::optional<ChapterSequence> chapters;  // finalised
  std::filesystem::path path;
  bool is_mp3 = true;
  std::uint16_t channel_count = 2;
  std::uint32_t sample_rate = 48000;
  std::uint32_t block_size = 256;
};
struct Cancel {};
}  // namespace export_command

using ExportCommand = std::variant<export_command::Start, export_command::Cancel>;

namespace export_result {
struct Started {};
struct FailedToStart {
  std::string error;
};
struct Progress {
  double total = 0.0;
  double position = 0.0;
};
struct Completed {
  std::filesystem::path path;
  std::optional<std::string> error;
};
struct Cancelled {};
}  // namespace export_result

using ExportResult =
    std::variant<export_result::Started, export_result::FailedToStart, export_result::Progress,
                 export_result::Completed, export_result::Cancelled>;

// The export worker thread: renders a project offline, 32 frames at a time, into an MP3 file with
// a chapter tag or a 16-bit WAV file, reporting progress after every step.
class AudioExporter {
 public:
  // Starts the worker; throws std::system_error when it cannot.
  AudioExporter();
  // Closes the command channel; the worker drops a running export and ends.
  ~AudioExporter();
  AudioExporter(const AudioExporter&) = delete;
  AudioExporter& operator=(const AudioExporter&) = delete;

  bool send(ExportCommand command) { return commands_->send(std::move(command)); }
  std::optional<ExportResult> try_receive() { return results_->try_receive(); }

 private:
  std::shared_ptr<halvory::Channel<ExportCommand>> commands_;
  std::shared_ptr<halvory::Channel<ExportResult>> results_;
  std::thread worker_;
};

}  // namespace orvo
