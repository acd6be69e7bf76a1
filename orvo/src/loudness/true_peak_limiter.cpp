#include "orvo/loudness/true_peak_limiter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvo {

namespace {

constexpr std::size_t phases = 4;
constexpr std::size_t taps = 24;  // per phase
// Under the ceiling by this much, for what the gain's slope and another interpolator add.
constexpr double safety_db = 0.05;
constexpr double limited_below = 0.99885;  // 0.01 dB of reduction

double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 32; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// A Kaiser-windowed sinc cut at the input's Nyquist frequency, split into its four phases, each
// normalised to unit gain at DC.
using Filter = std::array<std::array<float, taps>, phases>;
Filter design_filter() {
  constexpr std::size_t length = phases * taps;
  constexpr double beta = 8.0;
  // On a whole input frame, so that the four points fall at 0, 1/4, 1/2 and 3/4 of a frame.
  const double centre = length / 2.0;
  Filter filter{};
  for (std::size_t p = 0; p < phases; ++p) {
    double sum = 0.0;
    std::array<double, taps> h{};
    for (std::size_t j = 0; j < taps; ++j) {
      const double t = static_cast<double>(phases * j + p) - centre;
      const double x = t / phases;
      const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double r = std::min(1.0, std::abs(t) / centre);
      const double window =
          bessel_i0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel_i0(beta);
      h[j] = sinc * window;
      sum += h[j];
    }
    for (std::size_t j = 0; j < taps; ++j) {
      filter[p][j] = static_cast<float>(h[j] / sum);
    }
  }
  return filter;
}

const Filter& filter() {
  static const Filter designed = design_filter();
  return designed;
}

// The largest magnitude among the four interpolated points that the newest `taps` samples of a
// channel give, and the newest sample itself. `recent` holds them newest first.
float peak_of(const float* recent) {
  const Filter& h = filter();
  float peak = std::abs(recent[0]);
  for (std::size_t p = 0; p < phases; ++p) {
    float y = 0.0f;
    for (std::size_t j = 0; j < taps; ++j) {
      y += h[p][j] * recent[j];
    }
    peak = std::max(peak, std::abs(y));
  }
  return peak;
}

}  // namespace

TruePeakLimiter::TruePeakLimiter(std::uint16_t channels, std::uint32_t sample_rate,
                                 double ceiling_dbtp, double lookahead_seconds,
                                 double release_seconds)
    : channels_(std::max<std::uint16_t>(channels, 1)),
      ceiling_(std::pow(10.0, (ceiling_dbtp - safety_db) / 20.0)),
      window_(std::max<std::size_t>(1, static_cast<std::size_t>(lookahead_seconds * sample_rate))),
      span_(window_ + taps - 1),
      latency_(span_ - 1),
      release_(1.0 - std::exp(-1.0 / (std::max(release_seconds, 1e-4) * sample_rate))),
      // Twice the length, so that a window of the newest samples is always contiguous.
      history_(2 * taps * channels_, 0.0f),
      delay_((latency_ + 1) * channels_, 0.0f),
      minimum_index_(span_ + 1),
      minimum_value_(span_ + 1),
      ramp_(window_, 1.0),
      ramp_sum_(static_cast<double>(window_)),
      block_frames_(std::max<std::uint64_t>(
          1, static_cast<std::uint64_t>(std::llround(counting_block_seconds * sample_rate)))) {}

void TruePeakLimiter::process(std::span<const float> input, std::vector<float>& output) {
  const std::size_t frames = input.size() / channels_;
  for (std::size_t f = 0; f < frames; ++f) {
    push(input.data() + f * channels_, output);
  }
}

void TruePeakLimiter::finish(std::vector<float>& output) {
  const std::vector<float> silence(channels_, 0.0f);
  for (std::size_t f = 0; f < latency_; ++f) {
    push(silence.data(), output);
  }
  if (frames_in_block_ > 0) {
    ++blocks_;
    limited_blocks_ += block_limited_ ? 1 : 0;
    frames_in_block_ = 0;
    block_limited_ = false;
  }
}

double TruePeakLimiter::limited_fraction() const {
  return blocks_ == 0 ? 0.0 : static_cast<double>(limited_blocks_) / static_cast<double>(blocks_);
}

void TruePeakLimiter::push(const float* frame, std::vector<float>& output) {
  // The oversampled peak of the newest frame, each channel's samples newest first.
  history_at_ = history_at_ == 0 ? taps - 1 : history_at_ - 1;
  float peak = 0.0f;
  for (std::size_t c = 0; c < channels_; ++c) {
    float* line = history_.data() + c * 2 * taps;
    line[history_at_] = frame[c];
    line[history_at_ + taps] = frame[c];
    peak = std::max(peak, peak_of(line + history_at_));
  }
  const double required = peak > ceiling_ ? ceiling_ / peak : 1.0;
  // The running minimum over the last span_ requirements (a monotonic queue).
  const std::size_t capacity = minimum_index_.size();
  while (minimum_size_ > 0 &&
         minimum_value_[(minimum_head_ + minimum_size_ - 1) % capacity] >= required) {
    --minimum_size_;
  }
  const std::size_t tail = (minimum_head_ + minimum_size_) % capacity;
  minimum_index_[tail] = frames_in_;
  minimum_value_[tail] = required;
  ++minimum_size_;
  while (frames_in_ - minimum_index_[minimum_head_] >= span_) {
    minimum_head_ = (minimum_head_ + 1) % capacity;
    --minimum_size_;
  }
  const double minimum = minimum_value_[minimum_head_];
  // Averaged over the ramp: the gain reaches each requirement by the time its frame is out.
  ramp_sum_ += minimum - ramp_[ramp_at_];
  ramp_[ramp_at_] = minimum;
  ramp_at_ = (ramp_at_ + 1) % window_;
  if (ramp_at_ == 0) {
    ramp_sum_ = 0.0;  // summed afresh once per ramp, so that rounding never drifts
    for (double value : ramp_) {
      ramp_sum_ += value;
    }
  }
  const double target = std::min(1.0, ramp_sum_ / static_cast<double>(window_));
  gain_ = std::min(target, gain_ + release_ * (target - gain_));

  // The delayed frame that this gain belongs to.
  float* slot = delay_.data() + delay_at_ * channels_;
  std::copy(frame, frame + channels_, slot);
  delay_at_ = (delay_at_ + 1) % (latency_ + 1);
  ++frames_in_;
  if (frames_in_ > latency_) {
    emit(gain_, output);
  }
}

void TruePeakLimiter::emit(double gain, std::vector<float>& output) {
  const float* oldest = delay_.data() + delay_at_ * channels_;
  for (std::size_t c = 0; c < channels_; ++c) {
    output.push_back(static_cast<float>(oldest[c] * gain));
  }
  ++frames_out_;
  block_limited_ = block_limited_ || gain < limited_below;
  if (++frames_in_block_ == block_frames_) {
    ++blocks_;
    limited_blocks_ += block_limited_ ? 1 : 0;
    frames_in_block_ = 0;
    block_limited_ = false;
  }
}

double oversampled_peak(std::span<const float> interleaved, std::uint16_t channels) {
  channels = std::max<std::uint16_t>(channels, 1);
  const std::size_t frames = interleaved.size() / channels;
  double peak = 0.0;
  std::array<float, 2 * taps> line{};
  for (std::size_t c = 0; c < channels; ++c) {
    line.fill(0.0f);
    std::size_t at = 0;
    for (std::size_t f = 0; f < frames + taps; ++f) {
      const float sample = f < frames ? interleaved[f * channels + c] : 0.0f;
      at = at == 0 ? taps - 1 : at - 1;
      line[at] = sample;
      line[at + taps] = sample;
      peak = std::max(peak, static_cast<double>(peak_of(line.data() + at)));
    }
  }
  return peak;
}

}  // namespace orvo
