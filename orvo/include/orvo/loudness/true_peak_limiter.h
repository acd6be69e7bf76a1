#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvo {

// A look-ahead limiter that keeps the true peak (found at 4x oversampling) under a ceiling.
// The gain falls over the look-ahead window before a peak, so that it has reached its level when
// the peak arrives, and recovers exponentially with the release. Its output lines up with its
// input: frame k out is frame k in, and finish() hands out the frames still in the look-ahead,
// so the total length is unchanged. Deterministic; allocates only in its constructor and in the
// output vector.
class TruePeakLimiter {
 public:
  // Blocks of this length are counted as limited when the gain fell in any of their frames.
  static constexpr double counting_block_seconds = 0.4;

  TruePeakLimiter(std::uint16_t channels, std::uint32_t sample_rate, double ceiling_dbtp,
                  double lookahead_seconds = 0.005, double release_seconds = 0.05);

  // Appends to `output` the frames of `input` (interleaved, whole frames) that have left the
  // look-ahead, after the gain.
  void process(std::span<const float> input, std::vector<float>& output);
  // Appends the frames still held back. The limiter is spent afterwards.
  void finish(std::vector<float>& output);

  // How many frames the output lags behind the input inside the limiter.
  std::size_t latency() const { return latency_; }
  bool engaged() const { return limited_blocks_ > 0; }
  // The share of the 400 ms blocks written so far in which the gain fell.
  double limited_fraction() const;

 private:
  void push(const float* frame, std::vector<float>& output);
  void emit(double gain, std::vector<float>& output);

  std::uint16_t channels_;
  double ceiling_;
  std::size_t window_;   // the attack ramp, in frames
  std::size_t span_;     // the look-ahead of the running minimum: ramp plus filter length
  std::size_t latency_;  // frames from input to output
  double release_;       // the per-frame share of the way back to the target gain

  std::vector<float> history_;  // the last taps frames, per channel, for the oversampling filter
  std::size_t history_at_ = 0;
  std::vector<float> delay_;  // latency + 1 frames, interleaved
  std::size_t delay_at_ = 0;
  // The running minimum of the required gain: indices and values in a ring of span_ entries.
  std::vector<std::uint64_t> minimum_index_;
  std::vector<double> minimum_value_;
  std::size_t minimum_head_ = 0;
  std::size_t minimum_size_ = 0;
  // The moving average of the minimum over the ramp.
  std::vector<double> ramp_;
  std::size_t ramp_at_ = 0;
  double ramp_sum_ = 0.0;
  std::uint64_t frames_in_ = 0;
  std::uint64_t frames_out_ = 0;
  double gain_ = 1.0;
  // Counting: the frames of the current block, whether it was limited, and the totals.
  std::uint64_t block_frames_ = 0;
  std::uint64_t frames_in_block_ = 0;
  bool block_limited_ = false;
  std::uint64_t blocks_ = 0;
  std::uint64_t limited_blocks_ = 0;
};

// The 4x-oversampled peak of interleaved frames, as a magnitude: the detector the limiter uses.
double oversampled_peak(std::span<const float> interleaved, std::uint16_t channels);

}  // namespace orvo
