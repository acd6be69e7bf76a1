#include "orvo/signals/resampler.h"

#include <algorithm>
#include <cmath>

#include "orvo/playback/playback_sequence.h"

namespace orvo {

void Resampler::process(const VoiceState& voice, std::span<float> left_scratch,
                        std::span<float> right_scratch, std::span<AudioFrame> out) const {
  std::fill(out.begin(), out.end(), AudioFrame{});
  const ChunkedLpcmBuffer* buffer = voice.buffer.get();
  const std::size_t capacity = std::min(left_scratch.size(), right_scratch.size());
  if (buffer == nullptr || channel_count_ == 0 || capacity < 2) {
    return;
  }
  const double ratio = static_cast<double>(buffer->sample_rate()) / sample_rate_;
  const std::size_t silent = std::min<std::size_t>(
      saturate_to_samples(std::round(voice.start_offset * sample_rate_)), out.size());
  if (silent == out.size()) {
    return;
  }
  const double first = voice.buffer_position * buffer->sample_rate();
  const std::uint16_t right_channel = buffer->channel_count() > 1 ? 1 : 0;
  const bool stereo = channel_count_ >= 2;
  const PositionInSamples last_needed =
      saturate_to_samples(std::ceil(static_cast<double>(out.size() - 1 - silent) * ratio + first));
  // The source samples span_start … span_start + span_length - 1 sit in the scratch lists.
  PositionInSamples span_start = 0;
  std::size_t span_length = 0;
  for (std::size_t i = silent; i < out.size(); ++i) {
    const double position = static_cast<double>(i - silent) * ratio + first;
    const double lo = std::floor(position);
    const double hi = std::ceil(position);
    const PositionInSamples low_index = saturate_to_samples(lo);
    const PositionInSamples high_index = saturate_to_samples(hi);
    if (span_length == 0 || low_index < span_start || high_index >= span_start + span_length) {
      span_start = low_index;
      span_length = static_cast<std::size_t>(
          std::min<PositionInSamples>(capacity, std::max(last_needed, high_index) - low_index + 1));
      buffer->get_region(0, span_start, left_scratch.first(span_length));
      if (stereo) {
        buffer->get_region(right_channel, span_start, right_scratch.first(span_length));
      }
    }
    const auto at = [&](std::span<float> samples) {
      const float low = samples[low_index - span_start];
      if (lo == hi) {
        return low;
      }
      const float high = samples[high_index - span_start];
      return low + (high - low) * static_cast<float>(position - lo);
    };
    out[i].l = at(left_scratch);
    if (stereo) {
      out[i].r = at(right_scratch);
    }
  }
}

}  // namespace orvo
