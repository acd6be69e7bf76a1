#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "halvory/channel.h"
#include "orvo/engine/audio_renderer.h"
#include "orvo/export/chapter_sequence.h"
#include "orvo/export/episode_tag.h"
#include "orvo/loudness/loudness_meter.h"

namespace orvo {

// What a normalised export aims at: the integrated loudness and a ceiling for the true peak.
struct LoudnessTarget {
  double integrated_lufs = -16.0;
  double true_peak_dbtp = -1.0;
};

// What a measurement or a normalised export found: the mix as rendered, the gain applied and
// what the limiter did, and the file as written and read back (none for a measurement).
struct LoudnessReport {
  LoudnessSummary mix;
  std::optional<LoudnessSummary> written;
  double gain_db = 0.0;
  bool limiter_engaged = false;
  double limited_fraction = 0.0;  // of the limiter's 400 ms blocks
};

// Below the ceiling the gain alone may reach: room for what the encoder adds to the peaks.
double loudness_headroom_db(bool is_mp3);

// An export as the engine takes it: where, how it is encoded, and what it carries.
struct ExportRequest {
  std::filesystem::path path;
  bool is_mp3 = true;
  std::uint16_t channel_count = 2;
  std::uint32_t sample_rate = 48000;
  std::uint32_t block_size = 256;
  std::uint32_t mp3_kbps = 128;  // 64, 96, 128, 160 or 192; others fail to start
  bool mp3_variable = false;
  bool json_chapters = false;
  std::filesystem::path published_path;     // names the chapters file; empty: `path`
  std::optional<ChapterSequence> chapters;  // the engine finalises them to the project's length
  std::optional<EpisodeTag> episode;
  std::optional<LoudnessTarget> loudness;  // two renderings, the second into the file
};

namespace export_command {
struct Start {
  std::shared_ptr<AudioRenderer> renderer;  // the export's own, offline
  std::optional<ChapterSequence> chapters;  // finalised
  std::filesystem::path path;
  bool is_mp3 = true;
  std::uint16_t channel_count = 2;
  std::uint32_t sample_rate = 48000;
  std::uint32_t block_size = 256;
  // With a target the mix is rendered twice: `renderer` only measures it, then
  // `writing_renderer` (another offline renderer with its own plugin copies, in the state
  // `renderer` started in) renders it again through the gain, and the limiter where needed, into
  // a file beside `path` that takes its name once complete and measured.
  std::optional<LoudnessTarget> loudness;
  std::shared_ptr<AudioRenderer> writing_renderer;
  // The episode's texts and cover: the MP3 file's tag, or a WAV file's INFO chunk.
  std::optional<EpisodeTag> episode;
  std::uint32_t mp3_kbps = 128;  // 64, 96, 128, 160 or 192
  bool mp3_variable = false;     // an average bit rate of mp3_kbps rather than a constant one
  // Also write "<name>.chapters.json" (Podcasting 2.0) and its chapter images beside the file
  // once the export succeeded, named after `published_path` (`path` when empty).
  bool json_chapters = false;
  std::filesystem::path published_path;
};
// Renders offline and only measures.
struct Measure {
  std::shared_ptr<AudioRenderer> renderer;
  std::uint16_t channel_count = 2;
  std::uint32_t sample_rate = 48000;
  std::uint32_t block_size = 256;
};
struct Cancel {};
}  // namespace export_command

using ExportCommand =
    std::variant<export_command::Start, export_command::Measure, export_command::Cancel>;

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
  std::optional<LoudnessReport> loudness;  // of an export with a target that succeeded
  std::vector<std::string> warnings;       // what the export left out or could not honour
};
struct Cancelled {};
// A measurement ended: its report, or why there is none ("cancelled" when it was).
struct Measured {
  std::optional<LoudnessReport> loudness;
  std::optional<std::string> error;
};
}  // namespace export_result

using ExportResult =
    std::variant<export_result::Started, export_result::FailedToStart, export_result::Progress,
                 export_result::Completed, export_result::Cancelled, export_result::Measured>;

// The export worker thread: renders a project offline, 32 frames at a time, into an MP3 file with
// the episode's and the chapters' tag or a 16-bit WAV file, reporting progress after every step.
// With a loudness target the progress runs over both renderings, the first to half the total.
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
