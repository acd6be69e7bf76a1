#pragma once

#include <cstdint>
#include <span>

#include "orvo/buffer/audio_region.h"

namespace orvo {

struct VoiceState;

// Reads a voice's buffer at the device rate when its own rate differs: linear interpolation,
// no filtering, nothing carried from one block to the next. The source span a block needs is
// copied into the scratch lists once, in as few pieces as their length allows, rather than
// looked up sample by sample.
class Resampler {
 public:
  Resampler(std::uint32_t sample_rate, std::uint16_t channel_count)
      : sample_rate_(sample_rate), channel_count_(channel_count) {}

  // Audio thread, allocation-free. The scratch lists hold at least two samples.
  void process(const VoiceState& voice, std::span<float> left_scratch,
               std::span<float> right_scratch, std::span<AudioFrame> out) const;
  void copy_parameters_to(Resampler&) const {}

 private:
  std::uint32_t sample_rate_;
  std::uint16_t channel_count_;
};

}  // namespace orvo
