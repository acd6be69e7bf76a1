#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "orvo/buffer/audio_region.h"

namespace orvo {

// The host's plugin-processing function: processes `frame_count` frames of `channel_count`
// interleaved samples in place. Called on the audio thread; must not block.
using PluginProcessFunction = void (*)(void* plugin, float* samples, std::uint64_t channel_count,
                                       std::uint64_t frame_count);

struct PluginCallbacks {
  PluginProcessFunction process = nullptr;  // none: a function that does nothing
};

// One insert-effect position of a strip. The handle, bypass flag and callbacks are single atomic
// values written by the control thread and read by the audio thread.
class PluginSlot {
 public:
  explicit PluginSlot(std::uint16_t channel_count = 2) : channel_count_(channel_count) {}

  bool is_mounted() const { return handle() != nullptr; }
  void* handle() const { return handle_.load(std::memory_order_acquire); }
  // Answers the previous handle.
  void* exchange_handle(void* handle) {
    return handle_.exchange(handle, std::memory_order_acq_rel);
  }
  bool is_bypassed() const { return bypassed_.load(std::memory_order_acquire); }
  void set_bypassed(bool bypassed) { bypassed_.store(bypassed, std::memory_order_release); }
  void set_callbacks(PluginCallbacks callbacks) {
    process_.store(callbacks.process, std::memory_order_release);
  }
  PluginCallbacks callbacks() const { return {process_.load(std::memory_order_acquire)}; }
  std::uint16_t channel_count() const { return channel_count_; }

  // Audio thread. `scratch` holds at least frames.size() × 2 floats. A bypassed plugin is fed
  // silence and its output discarded, so its state keeps running while the frames pass through.
  void process(std::span<AudioFrame> frames, std::span<float> scratch) const;
  // Copies callbacks, bypass and handle into another slot.
  void copy_parameters_to(PluginSlot& other) const;

 private:
  std::atomic<PluginProcessFunction> process_{nullptr};
  std::atomic<void*> handle_{nullptr};
  std::uint16_t channel_count_;
  std::atomic<bool> bypassed_{false};
};

}  // namespace orvo
