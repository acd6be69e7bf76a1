#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "orvo/buffer/audio_region.h"

namespace orvo {

// The level of one channel: a one-pole average of each block's mean magnitude, and a peak that
// follows the largest average of the last W blocks. Published atomically for other threads.
class ChannelLevel {
 public:
  // The window starts full of zeros.
  explicit ChannelLevel(std::size_t window_size)
      : window_size_(window_size), candidates_(window_size + 1) {
    candidates_[0] = {window_size > 0 ? window_size - 1 : 0, 0.0f};  // the newest zero
    count_ = 1;
  }

  // Audio thread. `mean` is the block's mean magnitude.
  void push(float mean);
  float average() const { return average_.load(std::memory_order_relaxed); }
  float peak() const { return peak_.load(std::memory_order_relaxed); }
  std::size_t window_size() const { return window_size_; }

 private:
  struct Candidate {
    std::uint64_t block;  // the zeros are blocks 0 to window_size - 1
    float value;
  };
  std::size_t window_size_;
  // The window's largest value and those that can become it once it leaves, oldest first and
  // falling, in a ring: each push costs O(1) on average, even while the level falls steadily.
  std::vector<Candidate> candidates_;
  std::size_t first_ = 0;
  std::size_t count_ = 0;
  std::uint64_t pushed_ = 0;
  std::atomic<float> average_{0.0f};
  std::atomic<float> average_state_{0.0f};
  std::atomic<float> peak_{0.0f};
  std::atomic<float> peak_state_{0.0f};
};

// Left and right levels of a strip, updated once per render block.
class LevelMeter {
 public:
  // W = ceil(sample rate ÷ buffer size × 0.4) blocks.
  LevelMeter(std::uint32_t sample_rate, std::uint32_t buffer_size);

  static std::size_t window_size_for(std::uint32_t sample_rate, std::uint32_t buffer_size);

  // Audio thread. Frames must not be empty.
  void process(std::span<const AudioFrame> frames);
  void copy_parameters_to(LevelMeter&) const {}

  // Any thread: (left, right) magnitudes.
  std::pair<float, float> average_magnitude() const { return {left_.average(), right_.average()}; }
  std::pair<float, float> peak_magnitude() const { return {left_.peak(), right_.peak()}; }
  std::size_t window_size() const { return left_.window_size(); }

 private:
  ChannelLevel left_;
  ChannelLevel right_;
};

}  // namespace orvo
