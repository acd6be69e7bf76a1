#pragma once

#include <cstdint>
#include <span>

#include "orvo/buffer/audio_region.h"

namespace orvo {

struct VoiceState;

// Reads a voice's buffer at the device rate when its own rate differs: linear interpolation,
// no filtering, nothing carried from one block to the next.
class Resampler {
 public:
  Resampler(std::uint32_t sample_rate, std::uint16_t channel_count)
      : sample_rate_(sample_rate), channel_count_(channel_count) {}

  // Audio thread, allocation-free.
  void process(const VoiceState& voice, std::span<AudioFrame> out) const;
  void copy_parameters_to(Resampler&) const {}

 private:
  std::uint32_t sample_rate_;
  std::uint16_t channel_count_;
};

}  // namespace orvo
