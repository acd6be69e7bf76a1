/*
 * Sums the channel blocks into a cleared output, then runs plugins, gain and meter on the mix;
 * each channel must hold at least out.size() frames.
 */
#include "orvo/signals/channel_strips/master_output.h"

#include <algorithm>

namespace orvo {

void MasterOutput::process(std::span<const std::span<AudioFrame>> channels,
                           std::span<float> plugin_scratch, std::span<AudioFrame> out) {
  std::fill(out.begin(), out.end(), AudioFrame{});
  for (const auto& channel : channels) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i].l += channel[i].l;
      out[i].r += channel[i].r;
    }
  }
  run_plugins(out, plugin_scratch);
  apply_gain_and_meter(out);
}

}  // namespace orvo
