#pragma once

#include "orvo/signals/channel_strips/output_strip.h"

namespace orvo {

// The master strip: the sum of the track strips, insert slots, gain, meter.
class MasterOutput : public OutputStrip {
 public:
  using OutputStrip::OutputStrip;

  // Audio thread, allocation-free. Sums every channel block into `out` (each as long as `out`),
  // with no scaling or clipping, then runs the master chain on it.
  void process(std::span<const std::span<AudioFrame>> channels, std::span<float> plugin_scratch,
               std::span<AudioFrame> out);
};

}  // namespace orvo
