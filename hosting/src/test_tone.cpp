/*
 * Mixes a one-second 440 Hz tone into whatever the output buffers already hold. Play rewinds the
 * shared position to 0, and AddTo advances it block by block until it reaches the length, after
 * which it adds nothing.
 */
#include "hosting/test_tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorrand::vexal {

void TestTone::Play() {
  if (sample_rate_.load() > 0.0) {
    position_.store(0);
  }
}

void TestTone::AddTo(float* const* outputs, int output_count, int samples) {
  const double rate = sample_rate_.load();
  std::int64_t position = position_.load();
  const auto length = static_cast<std::int64_t>(rate);
  if (position >= length || samples <= 0) {
    return;
  }
  const double phase_per_sample = 2.0 * std::numbers::pi * 440.0 / rate;
  // At 48000 Hz the tone fades in over samples 0 to 4799 and fades out from sample 36000.
  const std::int64_t fade_in = length / 10;
  const std::int64_t fade_out = length / 4;
  // Stops at the tone's end: with length 48000 and position 47900, a block of 256 gets 100
  // samples.
  const int count = static_cast<int>(std::min<std::int64_t>(samples, length - position));
  for (int i = 0; i < count; ++i) {
    const std::int64_t n = position + i;
    double gain = 1.0;
    if (n < fade_in) {
      gain = static_cast<double>(n) / fade_in;
    } else if (n >= length - fade_out) {
      gain = static_cast<double>(length - n) / fade_out;
    }
    const auto sample = static_cast<float>(0.5 * gain * std::sin(phase_per_sample * n));
    for (int channel = 0; channel < output_count; ++channel) {
      if (outputs[channel] != nullptr) {
        outputs[channel][i] += sample;
      }
    }
  }
  // A Play() in the meantime starts over and wins.
  position_.compare_exchange_strong(position, position + count);
}

}  // namespace vorrand::vexal
