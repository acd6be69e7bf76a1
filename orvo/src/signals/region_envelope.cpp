#include "orvo/signals/region_envelope.h"

namespace orvo {

double RegionEnvelope::calculate_gain_at(double x, double start, double stop, double fade_in_end,
                                         double fade_out_start) {
  if (!(start <= x && x <= stop)) {
    return 0.0;
  }
  double gain = 1.0;
  if (x < fade_in_end) {
    const double rising = (x - start) / (fade_in_end - start);
    gain = rising < 1.0 ? rising : 1.0;
  }
  if (x > fade_out_start) {
    const double falling = 1.0 - (x - fade_out_start) / (stop - fade_out_start);
    if (falling < gain || gain != gain) {
      gain = falling;
    }
  }
  return gain;
}

void RegionEnvelope::process(const RegionEnvelopeInput& input, std::span<AudioFrame> frames) const {
  if (frames.empty()) {
    return;
  }
  const double rate = sample_rate_;
  const auto time_of = [&](std::size_t i) {
    return static_cast<double>(input.first_frame + i) / rate;
  };
  const double fade_in_end = input.playback_start + input.fade_in_duration;
  const double fade_out_start = input.playback_stop - input.fade_out_duration;
  const double first = time_of(0);
  const double last = time_of(frames.size() - 1);
  if (first >= fade_in_end && last <= fade_out_start && first >= input.playback_start &&
      last <= input.playback_stop) {
    return;  // the whole block lies between the fades: every gain is exactly 1
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const auto gain = static_cast<float>(calculate_gain_at(
        time_of(i), input.playback_start, input.playback_stop, fade_in_end, fade_out_start));
    frames[i].l *= gain;
    frames[i].r *= gain;
  }
}

}  // namespace orvo
