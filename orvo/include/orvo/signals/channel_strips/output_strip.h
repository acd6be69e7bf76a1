#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "orvo/signals/level_meter.h"
#include "orvo/signals/plugin_slot.h"

namespace orvo {

inline constexpr std::size_t plugin_slots_per_strip = 4;

// What the track strips and the master strip share: four insert slots, a gain and a meter.
class OutputStrip {
 public:
  OutputStrip(std::uint32_t sample_rate, std::uint32_t buffer_size, std::uint16_t channel_count);

  float gain() const { return gain_.load(std::memory_order_relaxed); }
  void set_gain(float gain) { gain_.store(gain, std::memory_order_relaxed); }
  const LevelMeter& level_meter() const { return meter_; }
  // Whether blocks go through the meter (on by default); off where nothing reads it.
  void set_metered(bool metered) { metered_.store(metered, std::memory_order_relaxed); }
  std::uint16_t channel_count() const { return channel_count_; }
  std::array<PluginSlot, plugin_slots_per_strip>& plugin_slots() { return slots_; }
  const std::array<PluginSlot, plugin_slots_per_strip>& plugin_slots() const { return slots_; }
  void update_plugin_callbacks(PluginCallbacks callbacks);
  // Answers the previous handle; an index past the slots does nothing and answers null.
  void* update_plugin_handle(std::size_t slot, void* handle);

  // Copies the gain and, slot by slot, callbacks, bypass and handles.
  void copy_parameters_to(OutputStrip& other) const;

 protected:
  // Audio thread: the slots in order, then the gain, then the meter.
  void run_plugins(std::span<AudioFrame> frames, std::span<float> plugin_scratch) const;
  void apply_gain_and_meter(std::span<AudioFrame> frames);

 private:
  std::array<PluginSlot, plugin_slots_per_strip> slots_;
  LevelMeter meter_;
  std::atomic<float> gain_{1.0f};
  std::atomic<bool> metered_{true};
  std::uint16_t channel_count_;
};

}  // namespace orvo
