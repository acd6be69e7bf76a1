#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "orvo/engine/master_output_cache.h"
#include "orvo/playback/playback_sequence.h"
#include "orvo/plugin/plugin_mounting_coordinator.h"
#include "orvo/realtime/deferred_cell.h"
#include "orvo/realtime/spsc_ring.h"
#include "orvo/signals/channel_strips/channel_output.h"
#include "orvo/signals/channel_strips/input.h"
#include "orvo/signals/channel_strips/master_output.h"
#include "orvo/signals/resampler.h"

namespace orvo {

inline constexpr std::uint32_t render_quantum = 32;

using SequenceRing = SpscRing<DeferredShared<PlaybackSequence>>;
using RecordingRing = SpscRing<AudioFrame>;

// What both the control thread and the audio thread see of the renderer: the strips with their
// gains, slots and meters, the flags, the playhead and the current sequence. Flags and values are
// single atomics; the sequence sits in a DeferredCell that only the audio thread writes.
class AudioRenderer {
 public:
  static constexpr std::uint64_t no_channel = std::numeric_limits<std::uint64_t>::max();

  AudioRenderer(DeferredCollector& collector, std::uint32_t sample_rate, std::uint32_t buffer_size,
                std::uint16_t input_channels, std::uint16_t output_channels,
                DeferredShared<PlaybackSequence> sequence, PluginProcessFunction plugin_function);

  Input& input() { return input_; }
  const Input& input() const { return input_; }
  // None beyond the 16 strips.
  ChannelOutput* output_at_index(std::size_t index);
  const ChannelOutput* output_at_index(std::size_t index) const;
  MasterOutput& master_output() { return master_; }
  // Control thread: whether the track and master strips meter what they render; an offline
  // renderer's meters are never read, and metering is a third of its work.
  void set_metering(bool on);
  const MasterOutput& master_output() const { return master_; }

  std::uint32_t sample_rate() const { return sample_rate_; }
  PluginProcessFunction plugin_function() const { return plugin_function_; }
  std::uint32_t buffer_size() const { return buffer_size_; }
  std::uint16_t input_channel_count() const { return input_.channel_count(); }
  // The playhead is a frame count, so that block after block lands exactly on the frame grid;
  // seconds are derived from it and rounded to the nearest frame when set.
  double playhead_position() const { return static_cast<double>(playhead_.load()) / sample_rate_; }
  void set_playhead_position(double seconds) {
    playhead_.store(saturate_to_samples(std::round(seconds * sample_rate_)));
  }
  PositionInSamples playhead_frame() const { return playhead_.load(); }
  bool is_playing() const { return playing_.load(); }
  void set_is_playing(bool playing) { playing_.store(playing); }
  bool is_recording() const { return recording_.load(); }
  void set_is_recording(bool recording) { recording_.store(recording); }
  std::uint64_t recording_channel_index() const { return recording_channel_.load(); }
  void set_recording_channel_index(std::uint64_t index) { recording_channel_.store(index); }
  // Any thread; allocation-free. Whether a slot of a track strip or the master holds `handle`.
  bool holds_plugin(void* handle) const;
  // Any thread: a reference to the sequence being played.
  DeferredShared<PlaybackSequence> current_sequence() const { return sequence_.load(); }
  // The latest command position of the current sequence.
  double playback_length() const;

  // Carries gains, slots, flags, sequence and playhead into a renderer that replaces this one.
  void copy_parameters_to(AudioRenderer& other) const;
  // Carries only the strips' gains and slots (for the offline renderer of an export).
  void copy_output_node_parameters_to(AudioRenderer& other) const;

  // Audio thread, allocation-free. One quantum of at most 32 frames.
  void render(std::span<const AudioFrame> input, std::span<AudioFrame> output,
              class AudioRendererContext& context);

 private:
  friend struct DeferredCellTestPeer;

  Input input_;
  std::deque<ChannelOutput> outputs_;  // 16; a deque never moves its strips
  MasterOutput master_;
  std::atomic<std::uint64_t> recording_channel_{no_channel};
  DeferredCell<PlaybackSequence> sequence_;
  std::atomic<PositionInSamples> playhead_{0};
  PluginProcessFunction plugin_function_;
  std::uint32_t sample_rate_;
  std::uint32_t buffer_size_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> playing_{false};
};

// Everything the audio thread alone uses while rendering, allocated once for a device buffer
// size: voices, per-channel frame lists, scratch lists and the audio ends of the rings.
class AudioRendererContext {
 public:
  AudioRendererContext(std::uint32_t sample_rate, std::uint32_t buffer_size,
                       std::uint16_t output_channels,
                       std::shared_ptr<RecordingRing> recording_ring = nullptr,
                       std::shared_ptr<SequenceRing> sequence_ring = nullptr,
                       std::optional<PluginMountingCoordinator::AudioThreadPeer> mounting = {});

  void reset_playback_source_buffers();

 private:
  friend class AudioRenderer;

  std::vector<AudioFrame> input_frames_;
  std::shared_ptr<RecordingRing> recording_ring_;
  std::shared_ptr<SequenceRing> sequence_ring_;
  std::optional<PluginMountingCoordinator::AudioThreadPeer> mounting_;
  std::array<VoiceState, max_output_channels> voices_;
  std::array<std::vector<AudioFrame>, max_output_channels> channel_frames_;
  std::vector<float> left_scratch_;
  std::vector<float> right_scratch_;
  std::vector<float> plugin_scratch_;
  Resampler resampler_;
};

// What the device callback drives: renders a device block in quanta and feeds the master output
// cache during playback.
class AudioThreadContext {
 public:
  AudioThreadContext(std::shared_ptr<AudioRenderer> renderer, AudioRendererContext context,
                     MasterOutputCache::AudioThreadPeer cache)
      : renderer_(std::move(renderer)), context_(std::move(context)), cache_(std::move(cache)) {}

  std::uint32_t buffer_size() const { return renderer_->buffer_size(); }
  // Audio thread, allocation-free. `input` and `output` have the block's frame count.
  void process(std::span<const AudioFrame> input, std::span<AudioFrame> output);

 private:
  std::shared_ptr<AudioRenderer> renderer_;
  AudioRendererContext context_;
  MasterOutputCache::AudioThreadPeer cache_;
};

}  // namespace orvo
