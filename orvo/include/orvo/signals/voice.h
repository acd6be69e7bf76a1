#pragma once

#include <cstdint>
#include <span>

#include "orvo/buffer/audio_region.h"

namespace orvo {

class Resampler;
struct VoiceState;

// Reads one track's clip samples for a block: leading silence up to the clip start, then the
// source read directly at the device rate or through the resampler.
class Voice {
 public:
  explicit Voice(std::uint32_t sample_rate) : sample_rate_(sample_rate) {}

  // Audio thread, allocation-free. The scratch lists hold at least out.size() samples.
  void process(const VoiceState& voice, std::span<float> left_scratch,
               std::span<float> right_scratch, const Resampler& resampler,
               std::span<AudioFrame> out) const;
  void copy_parameters_to(Voice&) const {}

 private:
  std::uint32_t sample_rate_;
};

}  // namespace orvo
