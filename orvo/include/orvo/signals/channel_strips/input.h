#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "orvo/signals/level_meter.h"

namespace orvo {

// The device input: a gain and a meter. Never routed to an output.
class Input {
 public:
  Input(std::uint32_t sample_rate, std::uint32_t buffer_size, std::uint16_t channel_count)
      : meter_(sample_rate, buffer_size), channel_count_(channel_count) {}

  // Audio thread. Copies the device input into `out`, applies the gain and meters it.
  void process(std::span<const AudioFrame> device_input, std::span<AudioFrame> out);
  void copy_parameters_to(Input& other) const { other.set_gain(gain()); }

  float gain() const { return gain_.load(std::memory_order_relaxed); }
  void set_gain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
  const LevelMeter& level_meter() const { return meter_; }
  std::uint16_t channel_count() const { return channel_count_; }

 private:
  LevelMeter meter_;
  std::atomic<float> gain_{1.0f};
  std::uint16_t channel_count_;
};

}  // namespace orvo
