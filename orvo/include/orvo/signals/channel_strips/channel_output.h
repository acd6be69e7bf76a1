#pragma once

#include "orvo/playback/playback_sequence.h"
#include "orvo/signals/channel_strips/output_strip.h"
#include "orvo/signals/region_envelope.h"
#include "orvo/signals/voice.h"

namespace orvo {

// One track's strip: voice, insert slots, fade envelope, gain, meter.
class ChannelOutput : public OutputStrip {
 public:
  ChannelOutput(std::uint32_t sample_rate, std::uint32_t buffer_size, std::uint16_t channel_count)
      : OutputStrip(sample_rate, buffer_size, channel_count),
        voice_(sample_rate),
        envelope_(sample_rate) {}

  // Audio thread, allocation-free. Fills `out` with this track's block. Scratch lists hold at
  // least out.size() samples each (the plugin scratch twice that).
  void process(const VoiceState& voice, std::span<float> left_scratch,
               std::span<float> right_scratch, const Resampler& resampler,
               std::span<float> plugin_scratch, std::span<AudioFrame> out);

 private:
  Voice voice_;
  RegionEnvelope envelope_;
};

}  // namespace orvo
