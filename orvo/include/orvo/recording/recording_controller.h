#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "halvory/channel.h"
#include "orvo/engine/audio_renderer.h"
#include "orvo/recording/recording_audio_decimator.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace orvo {

namespace recording_command {
// `file` is already open for writing, so that a file that cannot be created fails the start.
struct Start {
  std::filesystem::path path;
  std::shared_ptr<sf_private_tag> file;
  std::uint16_t channel_count = 0;
};
// Interleaved by frame.
struct Samples {
  std::vector<float> samples;
};
// Closes the file; `closed` is set once its header holds the final lengths.
struct Finish {
  std::shared_ptr<std::promise<void>> closed;
};
}  // namespace recording_command

using RecordingCommand =
    std::variant<recording_command::Start, recording_command::Samples, recording_command::Finish>;

// A take the writer could not write in full; its file was closed with what was written.
struct RecordingWriteFailure {
  std::filesystem::path path;
  std::string error;
  std::uint64_t frames_written = 0;
};

// What a finished recording left behind.
struct FinishedRecording {
  std::filesystem::path path;
  std::uint64_t frame_count = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t channel_count = 0;
  // Ready once the writer has closed the file; readers of the file wait for it.
  std::shared_future<void> file_closed;
};

// Moves what the audio thread recorded into the live waveform and to the writer thread, which
// writes 16-bit WAV files. Part of the engine's audio I/O state; control thread only.
class RecordingController {
 public:
  // Starts the writer thread; throws std::system_error when it cannot.
  RecordingController(std::uint32_t sample_rate, std::uint16_t input_channels);
  ~RecordingController();
  RecordingController(const RecordingController&) = delete;
  RecordingController& operator=(const RecordingController&) = delete;

  // The producer end goes to the renderer context: two seconds of frames.
  const std::shared_ptr<RecordingRing>& ring() const { return ring_; }
  // Creates the file (and its folders) and begins writing it; a recording already active is
  // replaced. False, with a log line, when the file cannot be created.
  bool start(const std::filesystem::path& path);
  // Takes up to a fifth of a second of frames from the ring into the waveform and the writer.
  // Answers a write failure the writer reported, if any; the active recording's frame count then
  // covers only what reached the file.
  std::optional<RecordingWriteFailure> update();
  // Ends the active recording, if any, with every frame the ring still holds.
  std::optional<FinishedRecording> finish();

  const std::optional<std::filesystem::path> active_path() const;
  const RecordingAudioDecimator* live_waveform() const;

 private:
  struct ActiveRecording {
    std::filesystem::path path;
    std::uint64_t frame_count = 0;
    RecordingAudioDecimator decimator;
    bool writer_failed = false;
  };

  // Takes up to a fifth of a second of frames into the active recording (or drops them when
  // none is active); answers how many it took.
  std::size_t take_from_ring();
  void take_everything_from_ring();

  std::shared_ptr<RecordingRing> ring_;
  std::vector<AudioFrame> drain_;
  std::shared_ptr<halvory::Channel<RecordingCommand>> writer_commands_;
  std::shared_ptr<halvory::Channel<RecordingWriteFailure>> writer_failures_;
  std::optional<ActiveRecording> active_;
  std::uint32_t sample_rate_;
  std::uint16_t channel_count_;
  std::thread writer_;
};

// A float sample as a 16-bit one: × 32767, clamped to -32768 … 32767, truncated toward zero;
// NaN is 0.
std::int16_t to_pcm16(float sample);

}  // namespace orvo
