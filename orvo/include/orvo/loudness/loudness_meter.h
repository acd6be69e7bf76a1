#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace orvo {

// EBU R128 figures of a programme. Silence (nothing above the absolute gate) has an integrated
// loudness and peaks of minus infinity.
struct LoudnessSummary {
  static constexpr double none = -std::numeric_limits<double>::infinity();
  double integrated_lufs = none;
  double range_lu = 0.0;
  double true_peak_dbtp = none;
  double sample_peak_dbfs = none;
};

// An ebur128 state, fed interleaved float frames. One channel is measured as one channel of
// weight 1, as BS.1770 does, so mono reads 3 LU below the same signal on both sides of a stereo
// file. The histogram keeps memory bounded on long programmes.
class LoudnessMeter {
 public:
  enum Mode : unsigned {
    momentary = 1u << 0,
    short_term = 1u << 1,
    integrated = 1u << 2,
    range = 1u << 3,
    sample_peak = 1u << 4,
    true_peak = 1u << 5,
    programme = integrated | range | sample_peak | true_peak,
  };

  // Throws std::runtime_error when libebur128 refuses the format.
  LoudnessMeter(std::uint16_t channels, std::uint32_t sample_rate, unsigned modes = programme);
  ~LoudnessMeter();
  LoudnessMeter(LoudnessMeter&& other) noexcept;
  LoudnessMeter& operator=(LoudnessMeter&& other) noexcept;
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  std::uint16_t channel_count() const { return channels_; }
  std::uint32_t sample_rate() const { return sample_rate_; }
  // Whole frames of `interleaved`; a trailing partial frame is ignored.
  void add(std::span<const float> interleaved);
  // The figures of the modes measured so far; the others stay at their defaults.
  LoudnessSummary summary() const;
  // The last 400 ms and 3 s; minus infinity while silent or before enough was fed.
  double momentary_lufs() const;
  double short_term_lufs() const;

 private:
  void destroy();

  struct State;  // libebur128's, whose type has no name to declare here
  State* state_ = nullptr;
  unsigned modes_ = 0;
  std::uint16_t channels_ = 0;
  std::uint32_t sample_rate_ = 0;
};

// A programme meter that measures on threads of its own, so that it keeps up with rendering and
// decoding: the gated loudness and the sample peaks on one, each channel's true peak (libebur128's
// costliest figure, done at 4x) on up to three others. Batches of whole interleaved frames are
// shared with the threads; add() waits while too many are pending.
class ThreadedLoudnessMeter {
 public:
  // Throws std::runtime_error when libebur128 refuses the format or a thread cannot start.
  ThreadedLoudnessMeter(std::uint16_t channels, std::uint32_t sample_rate);
  // Stops the threads once they measured what is pending.
  ~ThreadedLoudnessMeter();
  ThreadedLoudnessMeter(const ThreadedLoudnessMeter&) = delete;
  ThreadedLoudnessMeter& operator=(const ThreadedLoudnessMeter&) = delete;

  void add(std::vector<float> interleaved);
  // Waits for every batch to be measured; the meter takes nothing after it.
  LoudnessSummary finish();

 private:
  struct Worker;
  std::vector<std::unique_ptr<Worker>> workers_;  // the gated loudness first
  std::uint16_t channels_;
  std::size_t true_peak_workers_ = 1;  // per channel
  std::shared_ptr<const std::vector<float>> previous_;
  std::uint64_t batches_ = 0;
};

// The figures of a WAV or MP3 file as written, read through the engine's decoders. `is_mp3`
// picks the decoder; without it the extension does. Throws DecodeError or std::runtime_error.
LoudnessSummary measure_file_loudness(const std::filesystem::path& path);
LoudnessSummary measure_file_loudness(const std::filesystem::path& path, bool is_mp3);

}  // namespace orvo
