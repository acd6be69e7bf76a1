#include "orvo/signals/region_envelope.h"

#include <algorithm>
#include <cmath>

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

namespace {

// (time_of(i) - origin) / length along a block as a ramp: one multiply-add per frame in place of
// two divisions. `tolerance` bounds how far both the ramp and the per-frame formula can lie from
// the exact value, so a ramp value whose float is the same at either end of that interval is the
// float the formula gives; the few frames near a float's rounding boundary take the formula.
struct Ramp {
  double first = 0.0;
  double step = 0.0;
  double tolerance = 0.0;
  bool usable = false;
};

Ramp ramp_of(double first_time, double last_time, double rate, double origin, double length,
             std::size_t frames) {
  constexpr double unit = 0x1p-53;  // a double's relative rounding error
  Ramp ramp;
  ramp.first = (first_time - origin) / length;
  ramp.step = 1.0 / (rate * length);
  const double span = (2.0 * std::abs(last_time) + std::abs(origin)) / length;
  ramp.tolerance = 16.0 * unit * (4.0 + span + static_cast<double>(frames) * ramp.step);
  ramp.usable = std::isfinite(ramp.first) && std::isfinite(ramp.step) &&
                std::isfinite(ramp.tolerance) && length > 0.0;
  return ramp;
}

// The float of `value` when every double within `tolerance` of it rounds to the same float.
bool settled_float(double value, double tolerance, float& result) {
  const auto low = static_cast<float>(value - tolerance);
  const auto high = static_cast<float>(value + tolerance);
  result = low;
  return low == high;
}

}  // namespace

void RegionEnvelope::process(const RegionEnvelopeInput& input, std::span<AudioFrame> frames) const {
  if (frames.empty()) {
    return;
  }
  const double rate = sample_rate_;
  const auto time_of = [&](std::size_t i) {
    return static_cast<double>(input.first_frame + i) / rate;
  };
  const double start = input.playback_start;
  const double stop = input.playback_stop;
  const double fade_in_end = start + input.fade_in_duration;
  const double fade_out_start = stop - input.fade_out_duration;
  const std::size_t n = frames.size();
  const double first = time_of(0);
  const double last = time_of(n - 1);
  if (first >= fade_in_end && last <= fade_out_start && first >= start && last <= stop) {
    return;  // the whole block lies between the fades: every gain is exactly 1
  }
  const auto formula = [&](std::size_t i) {
    return static_cast<float>(
        calculate_gain_at(time_of(i), start, stop, fade_in_end, fade_out_start));
  };
  const auto scale = [&](std::size_t i, float gain) {
    frames[i].l *= gain;
    frames[i].r *= gain;
  };
  // The first frame whose time meets `reached`; time_of never decreases, so a binary search on
  // the frame's own time finds it with the formula's own comparison.
  const auto first_where = [&](auto reached) {
    if (reached(first)) {
      return std::size_t{0};
    }
    if (!reached(last)) {
      return n;
    }
    std::size_t low = 1, high = n - 1;  // reached(high) holds, reached(low - 1) does not
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (reached(time_of(middle))) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  };
  const std::size_t inside_from = first_where([&](double x) { return start <= x; });
  const std::size_t inside_to = first_where([&](double x) { return x > stop; });
  const std::size_t rising_to = first_where([&](double x) { return x >= fade_in_end; });
  const std::size_t falling_from = first_where([&](double x) { return x > fade_out_start; });

  const Ramp rising = ramp_of(first, last, rate, start, fade_in_end - start, n);
  const Ramp falling = ramp_of(first, last, rate, fade_out_start, stop - fade_out_start, n);
  const bool unordered = std::isnan(start) || std::isnan(stop) || std::isnan(fade_in_end) ||
                         std::isnan(fade_out_start);
  if (unordered || (!rising.usable && rising_to > inside_from) ||
      (!falling.usable && falling_from < inside_to) || inside_from > inside_to) {
    for (std::size_t i = 0; i < n; ++i) {
      scale(i, formula(i));
    }
    return;
  }
  for (std::size_t i = 0; i < std::min(inside_from, n); ++i) {
    scale(i, 0.0f);
  }
  for (std::size_t i = inside_from; i < inside_to; ++i) {
    float gain = 1.0f;
    if (i < rising_to) {
      const double value = rising.first + static_cast<double>(i) * rising.step;
      float ramped;
      if (!settled_float(value, rising.tolerance, ramped)) {
        scale(i, formula(i));
        continue;
      }
      gain = std::min(ramped, 1.0f);
    }
    if (i >= falling_from) {
      const double value = 1.0 - (falling.first + static_cast<double>(i) * falling.step);
      float ramped;
      if (!settled_float(value, falling.tolerance, ramped)) {
        scale(i, formula(i));
        continue;
      }
      gain = std::min(gain, ramped);
    }
    scale(i, gain);
  }
  for (std::size_t i = std::max(inside_to, inside_from); i < n; ++i) {
    scale(i, 0.0f);
  }
}

}  // namespace orvo
