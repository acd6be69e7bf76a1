#include "orvo/signals/resampler.h"

#include <algorithm>
#include <cmath>

#include "orvo/playback/playback_sequence.h"

namespace orvo {

namespace {

// 2^52: from here on every double is an integer.
constexpr double exact_integers = 4503599627370496.0;

// std::floor without the library call in the usual case: truncation is the floor of a
// non-negative double below 2^52.
double floor_of(double position) {
  if (position >= 0.0 && position < exact_integers) {
    return static_cast<double>(static_cast<std::int64_t>(position));
  }
  return std::floor(position);
}

// The sample `fraction` of the way from samples[low] to samples[low + 1].
float interpolate(std::span<const float> samples, std::size_t low, double fraction) {
  if (fraction == 0.0) {
    return samples[low];
  }
  return samples[low] + (samples[low + 1] - samples[low]) * static_cast<float>(fraction);
}

}  // namespace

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
  const auto fill = [&](PositionInSamples start, std::size_t length) {
    buffer->get_region(0, start, left_scratch.first(length));
    if (stereo) {
      buffer->get_region(right_channel, start, right_scratch.first(length));
    }
  };
  const auto write = [&](std::size_t i, std::size_t low, double fraction) {
    out[i].l = interpolate(left_scratch, low, fraction);
    if (stereo) {
      out[i].r = interpolate(right_scratch, low, fraction);
    }
  };
  if (first >= 0.0 && static_cast<double>(last_needed) < exact_integers &&
      last_needed - static_cast<PositionInSamples>(first) < capacity) {
    // The usual case: the block's whole source span fits the scratch lists, read at once.
    const auto span_start = static_cast<PositionInSamples>(first);
    fill(span_start, static_cast<std::size_t>(last_needed - span_start + 1));
    for (std::size_t i = silent; i < out.size(); ++i) {
      const double position = static_cast<double>(i - silent) * ratio + first;
      const auto low = static_cast<PositionInSamples>(position);
      write(i, static_cast<std::size_t>(low - span_start), position - static_cast<double>(low));
    }
    return;
  }
  // The source samples span_start … span_start + span_length - 1 sit in the scratch lists.
  PositionInSamples span_start = 0;
  std::size_t span_length = 0;
  for (std::size_t i = silent; i < out.size(); ++i) {
    const double position = static_cast<double>(i - silent) * ratio + first;
    const double lo = floor_of(position);
    const double hi = lo == position ? lo : lo + 1.0;  // the ceiling
    const PositionInSamples low_index = saturate_to_samples(lo);
    const PositionInSamples high_index = saturate_to_samples(hi);
    if (span_length == 0 || low_index < span_start || high_index >= span_start + span_length) {
      span_start = low_index;
      span_length = static_cast<std::size_t>(
          std::min<PositionInSamples>(capacity, std::max(last_needed, high_index) - low_index + 1));
      fill(span_start, span_length);
    }
    // Where the floor and the ceiling fell on different sides of zero, both read index 0.
    const double fraction = low_index == high_index ? 0.0 : position - lo;
    write(i, static_cast<std::size_t>(low_index - span_start), fraction);
  }
}

}  // namespace orvo
