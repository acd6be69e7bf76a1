/*
 * Runs one plugin over a block: the frames are copied to scratch, processed there in place and
 * copied back with non-finite samples replaced by zero. Without a handle or a process function the
 * frames stay as they are.
 */
#include "orvo/signals/plugin_slot.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// One NaN or infinity from a plugin would stay in every filter and meter after it for good.
float finite_or_zero(float sample) {
  return std::isfinite(sample) ? sample : 0.0f;
}

}  // namespace

void PluginSlot::process(std::span<AudioFrame> frames, std::span<float> scratch) const {
  void* plugin = handle();
  const PluginProcessFunction function = process_.load(std::memory_order_acquire);
  if (plugin == nullptr || function == nullptr) {
    return;
  }
  const std::size_t n = frames.size();
  const bool mono = channel_count_ < 2;
  // scratch must hold this many floats: 128 frames need 128 in mono and 256, interleaved, in
  // stereo.
  const std::size_t values = mono ? n : 2 * n;
  if (is_bypassed()) {
    // A bypassed plugin still runs, on silence, and its output is dropped, so the frames pass
    // unchanged.
    std::fill_n(scratch.begin(), values, 0.0f);
    function(plugin, scratch.data(), channel_count_, n);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (mono) {
      scratch[k] = frames[k].l;
    } else {
      scratch[2 * k] = frames[k].l;
      scratch[2 * k + 1] = frames[k].r;
    }
  }
  function(plugin, scratch.data(), channel_count_, n);
  for (std::size_t k = 0; k < n; ++k) {
    // Mono output goes to both sides.
    frames[k] =
        mono ? AudioFrame{finite_or_zero(scratch[k]), finite_or_zero(scratch[k])}
             : AudioFrame{finite_or_zero(scratch[2 * k]), finite_or_zero(scratch[2 * k + 1])};
  }
}

void PluginSlot::copy_parameters_to(PluginSlot& other) const {
  other.set_callbacks(callbacks());
  other.set_bypassed(is_bypassed());
  other.exchange_handle(handle());
}

}  // namespace orvo
