/*
 * Scales the device input by the gain and meters the result; device_input must hold at least
 * out.size() frames.
 */
#include "orvo/signals/channel_strips/input.h"

namespace orvo {

void Input::process(std::span<const AudioFrame> device_input, std::span<AudioFrame> out) {
  const float g = gain();
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = {device_input[i].l * g, device_input[i].r * g};
  }
  meter_.process(out);
}

}  // namespace orvo
