/*
 * Passes a block of audio through four plugin slots in order, then scales it by the strip's gain
 * and, if metering is on, feeds it to the meter. Plugins and gain are separate calls, so the
 * caller decides their order; the meter sees levels after the gain.
 */
#include "orvo/signals/channel_strips/output_strip.h"

#include <algorithm>

namespace orvo {

OutputStrip::OutputStrip(std::uint32_t sample_rate, std::uint32_t buffer_size,
                         std::uint16_t channel_count)
    : slots_{PluginSlot(channel_count), PluginSlot(channel_count), PluginSlot(channel_count),
             PluginSlot(channel_count)},
      meter_(sample_rate, buffer_size),
      channel_count_(channel_count) {}

void OutputStrip::update_plugin_callbacks(PluginCallbacks callbacks) {
  for (auto& slot : slots_) {
    slot.set_callbacks(callbacks);
  }
}

// An index of 4 or more returns null without storing `handle`, which then stays with the caller.
void* OutputStrip::update_plugin_handle(std::size_t slot, void* handle) {
  return slot < slots_.size() ? slots_[slot].exchange_handle(handle) : nullptr;
}

void OutputStrip::copy_parameters_to(OutputStrip& other) const {
  other.set_gain(gain());
  const std::size_t shared = std::min(slots_.size(), other.slots_.size());
  for (std::size_t i = 0; i < shared; ++i) {
    slots_[i].copy_parameters_to(other.slots_[i]);
  }
}

void OutputStrip::run_plugins(std::span<AudioFrame> frames, std::span<float> plugin_scratch) const {
  for (const PluginSlot& slot : slots_) {
    slot.process(frames, plugin_scratch);
  }
}

void OutputStrip::apply_gain_and_meter(std::span<AudioFrame> frames) {
  // Read once, so one gain applies to the whole block.
  const float g = gain();
  for (AudioFrame& frame : frames) {
    frame.l *= g;
    frame.r *= g;
  }
  if (metered_.load(std::memory_order_relaxed)) {
    meter_.process(frames);
  }
}

}  // namespace orvo
