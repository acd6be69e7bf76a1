/*
 * Renders one block of a voice as stereo frames: silence without a buffer, a hand-off to the
 * resampler when the buffer's rate differs from sample_rate_, otherwise a direct copy that may
 * begin part-way into the block.
 */
#include "orvo/signals/voice.h"

#include <algorithm>
#include <cmath>

#include "orvo/playback/playback_sequence.h"
#include "orvo/signals/resampler.h"

namespace orvo {

void Voice::process(const VoiceState& voice, std::span<float> left_scratch,
                    std::span<float> right_scratch, const Resampler& resampler,
                    std::span<AudioFrame> out) const {
  const ChunkedLpcmBuffer* buffer = voice.buffer.get();
  if (buffer == nullptr) {
    std::fill(out.begin(), out.end(), AudioFrame{});
    return;
  }
  if (buffer->sample_rate() != sample_rate_) {
    resampler.process(voice, left_scratch, right_scratch, out);
    return;
  }
  // A start_offset of 0.001 s at 48000 Hz gives 48 silent frames, leaving 16 of a 64-frame block;
  // the cap at out.size() keeps `sounding` from wrapping below zero.
  const std::size_t silent = std::min<std::size_t>(
      saturate_to_samples(std::round(voice.start_offset * sample_rate_)), out.size());
  const std::size_t sounding = out.size() - silent;
  const PositionInSamples first =
      saturate_to_samples(std::round(voice.buffer_position * sample_rate_));
  const auto left = left_scratch.first(sounding);
  const auto right = right_scratch.first(sounding);
  buffer->get_region(0, first, left);
  // A mono buffer is read twice, so both sides carry the same samples.
  buffer->get_region(buffer->channel_count() > 1 ? 1 : 0, first, right);

  std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(silent), AudioFrame{});
  for (std::size_t i = 0; i < sounding; ++i) {
    out[silent + i] = {left[i], right[i]};
  }
}

}  // namespace orvo
