#pragma once

#include <cstdint>
#include <span>

#include "orvo/buffer/audio_region.h"

namespace orvo {

// Where a clip lies relative to a block, for its fades. Times in seconds.
struct RegionEnvelopeInput {
  PositionInSamples first_frame = 0;  // timeline frame of the block's first frame
  PositionInSeconds playback_start = 0.0;
  PositionInSeconds playback_stop = 0.0;
  PositionInSeconds fade_in_duration = 0.0;
  PositionInSeconds fade_out_duration = 0.0;
};

// Linear fade-in and fade-out of a clip, and silence outside it.
class RegionEnvelope {
 public:
  explicit RegionEnvelope(std::uint32_t sample_rate) : sample_rate_(sample_rate) {}

  // The gain at timeline time x of a clip from `start` to `stop`, with the fade-in ending at
  // `fade_in_end` and the fade-out starting at `fade_out_start`. 0 outside the clip.
  static double calculate_gain_at(double x, double start, double stop, double fade_in_end,
                                  double fade_out_start);

  // Audio thread. Multiplies each frame by the gain at its time, (first_frame + i) / rate: a
  // frame count divided once, so that a clip starting at n / rate has frame n inside it.
  void process(const RegionEnvelopeInput& input, std::span<AudioFrame> frames) const;
  void copy_parameters_to(RegionEnvelope&) const {}

 private:
  std::uint32_t sample_rate_;
};

}  // namespace orvo
