/*
 * Renders audio in small quanta, from captured input and a playback sequence to the mixed output.
 * AudioThreadContext::process cuts the device buffer into quanta and passes them to render, which
 * works through the voices, then the output strips, then the master. Changes from outside arrive
 * through rings and atomics that render checks at the start of a quantum, and AudioRendererContext
 * holds the scratch buffers, sized in advance. After plain playback the finished output also goes
 * to the master cache, in blocks.
 */
#include "orvo/engine/audio_renderer.h"

#include <algorithm>
#include <cmath>

namespace orvo {

// Without a sequence from the caller an empty one is made, so that sequence_ starts out with
// something render can dereference.
AudioRenderer::AudioRenderer(DeferredCollector& collector, std::uint32_t sample_rate,
                             std::uint32_t buffer_size, std::uint16_t input_channels,
                             std::uint16_t output_channels,
                             DeferredShared<PlaybackSequence> sequence,
                             PluginProcessFunction plugin_function)
    : input_(sample_rate, buffer_size, input_channels),
      master_(sample_rate, buffer_size, output_channels),
      sequence_(sequence ? std::move(sequence) : DeferredShared<PlaybackSequence>::make(collector)),
      plugin_function_(plugin_function),
      sample_rate_(sample_rate),
      buffer_size_(buffer_size) {
  // All strips are made here, because render indexes outputs_ up to max_output_channels without a
  // bounds check.
  for (std::size_t i = 0; i < max_output_channels; ++i) {
    outputs_.emplace_back(sample_rate, buffer_size, output_channels);
    outputs_.back().update_plugin_callbacks({plugin_function});
  }
  master_.update_plugin_callbacks({plugin_function});
}

ChannelOutput* AudioRenderer::output_at_index(std::size_t index) {
  return index < outputs_.size() ? &outputs_[index] : nullptr;
}

const ChannelOutput* AudioRenderer::output_at_index(std::size_t index) const {
  return index < outputs_.size() ? &outputs_[index] : nullptr;
}

// Compares handles by identity in the output strips and the master; input_ is not searched.
bool AudioRenderer::holds_plugin(void* handle) const {
  const auto holds = [handle](const OutputStrip& strip) {
    for (const PluginSlot& slot : strip.plugin_slots()) {
      if (slot.handle() == handle) {
        return true;
      }
    }
    return false;
  };
  return std::any_of(outputs_.begin(), outputs_.end(), holds) || holds(master_);
}

double AudioRenderer::playback_length() const {
  // The local handle keeps the sequence in place while its length is read, even if render swaps in
  // another one.
  const DeferredShared<PlaybackSequence> sequence = sequence_.load();
  return sequence ? sequence->length() : 0.0;
}

void AudioRenderer::set_metering(bool on) {
  for (auto& output : outputs_) {
    output.set_metered(on);
  }
  master_.set_metered(on);
}

void AudioRenderer::copy_output_node_parameters_to(AudioRenderer& other) const {
  // Strips that only one of the two renderers has are left as they are.
  const std::size_t shared = std::min(outputs_.size(), other.outputs_.size());
  for (std::size_t i = 0; i < shared; ++i) {
    outputs_[i].copy_parameters_to(other.outputs_[i]);
  }
  master_.copy_parameters_to(other.master_);
}

// The sequence goes over before the playhead, so the copied position is set when the sequence it
// belongs to is already there.
void AudioRenderer::copy_parameters_to(AudioRenderer& other) const {
  input_.copy_parameters_to(other.input_);
  copy_output_node_parameters_to(other);
  other.set_is_recording(is_recording());
  other.set_recording_channel_index(recording_channel_index());
  other.set_is_playing(is_playing());
  other.sequence_.store(sequence_.load());
  other.set_playhead_position(playhead_position());
}

void AudioRenderer::render(std::span<const AudioFrame> input, std::span<AudioFrame> output,
                           AudioRendererContext& context) {
  // Both flags are read once, so a switch made on another thread takes effect between quanta and
  // not halfway through one.
  const bool recording = is_recording();
  const bool playing = is_playing();
  PositionInSamples playhead = playhead_.load();
  const std::uint64_t recording_channel = recording ? recording_channel_index() : no_channel;
  const std::size_t m = output.size();

  // A reader on another thread may be preempted inside the cell: the old sequence then stays
  // until a later quantum, and a new one waits in the ring meanwhile.
  DeferredShared<PlaybackSequence> incoming;
  // The order of the conditions matters: pop comes last, since a sequence taken from the ring has
  // to be stored at once or it would be lost. At most one is taken per quantum.
  if (context.sequence_ring_ && sequence_.release_retired() &&
      context.sequence_ring_->pop(incoming)) {
    sequence_.store_without_waiting(std::move(incoming));
  }
  // Runs before any strip is processed, so a plugin change applies to the whole quantum.
  if (context.mounting_) {
    context.mounting_->process(*this);
  }

  // The scratch buffers hold buffer_size frames, so m must not exceed that, and input must have at
  // least m frames.
  const auto input_frames = std::span(context.input_frames_).first(m);
  input_.process(input.first(m), input_frames);
  if (recording && context.recording_ring_) {
    context.recording_ring_->push(std::span<const AudioFrame>(input_frames));  // excess is dropped
  }

  if (playing) {
    const DeferredShared<PlaybackSequence> sequence = sequence_.load();
    update_voice_states(*sequence,
                        recording_channel == no_channel
                            ? std::nullopt
                            : std::optional<std::size_t>(recording_channel),
                        static_cast<std::uint32_t>(m), playhead, sample_rate_, context.voices_);
  } else {
    // The strips below still run when stopped; cleared voices keep them from picking up leftover
    // playback state.
    context.reset_playback_source_buffers();
  }

  std::array<std::span<AudioFrame>, max_output_channels> channels;
  for (std::size_t i = 0; i < max_output_channels; ++i) {
    channels[i] = std::span(context.channel_frames_[i]).first(m);
    outputs_[i].process(context.voices_[i], context.left_scratch_, context.right_scratch_,
                        context.resampler_, context.plugin_scratch_, channels[i]);
  }
  master_.process(channels, context.plugin_scratch_, output);

  if (recording || playing) {
    const std::size_t frames = recording ? input.size() : m;
    // A seek stored while this quantum ran wins over the quantum's own advance.
    playhead_.compare_exchange_strong(playhead, playhead + frames);
  }
}

// Everything is sized here so that render can take subspans without allocating. The plugin scratch
// has room for at least two channels: 512 frames with mono output still give 1024 samples.
AudioRendererContext::AudioRendererContext(
    std::uint32_t sample_rate, std::uint32_t buffer_size, std::uint16_t output_channels,
    std::shared_ptr<RecordingRing> recording_ring, std::shared_ptr<SequenceRing> sequence_ring,
    std::optional<PluginMountingCoordinator::AudioThreadPeer> mounting)
    : input_frames_(buffer_size),
      recording_ring_(std::move(recording_ring)),
      sequence_ring_(std::move(sequence_ring)),
      mounting_(std::move(mounting)),
      left_scratch_(buffer_size),
      right_scratch_(buffer_size),
      plugin_scratch_(static_cast<std::size_t>(buffer_size) *
                      std::max<std::uint16_t>(output_channels, 2)),
      resampler_(sample_rate, output_channels) {
  for (auto& frames : channel_frames_) {
    frames.resize(buffer_size);
  }
}

void AudioRendererContext::reset_playback_source_buffers() {
  for (VoiceState& voice : voices_) {
    voice.clear();
  }
}

void AudioThreadContext::process(std::span<const AudioFrame> input, std::span<AudioFrame> output) {
  // Taken before the loop, because each render call moves the playhead on and the cache needs the
  // position of the first frame.
  const PositionInSamples start = renderer_->playhead_frame();
  for (std::size_t k = 0; k < output.size(); k += render_quantum) {
    // The last quantum may be shorter: with a quantum of 128, a buffer of 300 frames is rendered
    // as 128, 128 and 44. The input must be at least as long as the output.
    const std::size_t m = std::min<std::size_t>(render_quantum, output.size() - k);
    renderer_->render(input.subspan(k, m), output.subspan(k, m), context_);
  }
  // Only plain playback is cached; output made while recording or stopped is left out.
  if (renderer_->is_recording() || !renderer_->is_playing()) {
    return;
  }
  // The cache refuses more frames than a block can hold, so the output is cut up again. With
  // blocks of 512, 1024 frames starting at 48000 are cached at 48000 and 48512.
  const std::size_t block = renderer_->buffer_size();
  for (std::size_t j = 0; j * block < output.size(); ++j) {
    const std::size_t first = j * block;
    cache_.process(output.subspan(first, std::min(block, output.size() - first)), start + first);
  }
}

}  // namespace orvo
