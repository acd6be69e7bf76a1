#include "orvo/signals/resampler.h"

#include <algorithm>
#include <cmath>

#include "orvo/playback/playback_sequence.h"

namespace orvo {

namespace {

float interpolate(const ChunkedLpcmBuffer& buffer, std::uint16_t channel, double position) {
  const double lo = std::floor(position);
  const double hi = std::ceil(position);
  const float low = buffer.get_sample(channel, saturate_to_samples(lo));
  if (lo == hi) {
    return low;
  }
  const float high = buffer.get_sample(channel, saturate_to_samples(hi));
  return low + (high - low) * static_cast<float>(position - lo);
}

}  // namespace

void Resampler::process(const VoiceState& voice, std::span<AudioFrame> out) const {
  std::fill(out.begin(), out.end(), AudioFrame{});
  const ChunkedLpcmBuffer* buffer = voice.buffer.get();
  if (buffer == nullptr || channel_count_ == 0) {
    return;
  }
  const double ratio = static_cast<double>(buffer->sample_rate()) / sample_rate_;
  const std::size_t silent = std::min<std::size_t>(
      saturate_to_samples(std::round(voice.start_offset * sample_rate_)), out.size());
  const double first = voice.buffer_position * buffer->sample_rate();
  const std::uint16_t right_channel = buffer->channel_count() > 1 ? 1 : 0;
  for (std::size_t i = silent; i < out.size(); ++i) {
    const double position = static_cast<double>(i - silent) * ratio + first;
    out[i].l = interpolate(*buffer, 0, position);
    if (channel_count_ >= 2) {
      out[i].r = interpolate(*buffer, right_channel, position);
    }
  }
}

}  // namespace orvo
