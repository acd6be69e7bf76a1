// The true-peak limiter on signals that are hard to hold under a ceiling, checked by libebur128's
// own oversampling, and its alignment with the timeline.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "orvo/loudness/loudness_meter.h"
#include "orvo/loudness/true_peak_limiter.h"

namespace orvo {
namespace {

// Feeds generated stereo signals through the limiter in small steps and measures the result with a
// separate loudness meter. Every test goes through limit(), which collects the process() and
// finish() output in one vector, so output can be compared with input index by index. The cases
// cover signals that exceed the ceiling, one that stays below it, and the share of blocks counted
// as limited.
constexpr std::uint32_t rate = 48000;
constexpr std::uint16_t channels = 2;

struct HardSignal {
  // Becomes the test name suffix, so it must be unique and hold only characters GoogleTest
  // accepts.
  const char* name;
  std::function<float(std::size_t frame, int channel)> sample;
};

std::vector<float> make(const HardSignal& signal, std::size_t frames) {
  std::vector<float> samples(frames * channels);
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      samples[f * channels + c] = signal.sample(f, c);
    }
  }
  return samples;
}

// The limiter comes in by reference so the caller can read engaged() and limited_fraction()
// afterwards.
std::vector<float> limit(const std::vector<float>& input, TruePeakLimiter& limiter) {
  std::vector<float> output;
  // In the export's steps of 32 frames.
  for (std::size_t at = 0; at < input.size(); at += 32 * channels) {
    const std::size_t count = std::min<std::size_t>(32 * channels, input.size() - at);
    limiter.process(std::span<const float>(input).subspan(at, count), output);
  }
  limiter.finish(output);
  return output;
}

double true_peak_of(const std::vector<float>& samples) {
  LoudnessMeter meter(channels, rate, LoudnessMeter::true_peak);
  meter.add(samples);
  return meter.summary().true_peak_dbtp;
}

class TruePeakLimiterTest : public ::testing::TestWithParam<HardSignal> {};

TEST_P(TruePeakLimiterTest, HoldsTheOversampledPeakUnderTheCeilingInPlace) {
  // 96017 frames are no multiple of 32, so limit() ends with a short step of 17 frames.
  const std::vector<float> input = make(GetParam(), rate * 2 + 17);
  for (const double ceiling : {-1.0, -3.0}) {
    TruePeakLimiter limiter(channels, rate, ceiling);
    const std::vector<float> output = limit(input, limiter);
    ASSERT_EQ(output.size(), input.size());
    // Without an input above the ceiling, the checks on the output would prove nothing.
    EXPECT_GT(true_peak_of(input), ceiling);
    EXPECT_LE(true_peak_of(output), ceiling) << "ceiling " << ceiling;
    // oversampled_peak() is linear, hence the conversion: a ceiling of -1 dB is about 0.891.
    EXPECT_LE(20 * std::log10(oversampled_peak(output, channels)), ceiling);
    EXPECT_TRUE(limiter.engaged());
    EXPECT_GT(limiter.limited_fraction(), 0.0);
    // Gain only scales: every sample keeps its place and its sign.
    for (std::size_t i = 0; i < input.size(); ++i) {
      ASSERT_EQ(input[i] == 0.0f, output[i] == 0.0f) << "sample " << i;
      ASSERT_EQ(input[i] < 0.0f, output[i] < 0.0f) << "sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    HardSignals, TruePeakLimiterTest,
    ::testing::Values(
        HardSignal{"FullScaleSquare",
                   [](std::size_t f, int) { return (f / 50) % 2 == 0 ? 1.0f : -1.0f; }},
        HardSignal{"NearNyquistSine",
                   [](std::size_t f, int c) {
                     return static_cast<float>(std::sin(2 * M_PI * 21000.0 * f / rate + c));
                   }},
        HardSignal{"QuarterRateSineBetweenSamples",
                   [](std::size_t f, int) {
                     // Every sample lands at about ±0.999, while the sine between them reaches
                     // about 1.413, or +3 dB.
                     return static_cast<float>(std::sin(M_PI / 2 * f + M_PI / 4) * std::sqrt(2.0) *
                                               0.999);
                   }},
        HardSignal{"Impulses",
                   [](std::size_t f, int c) {
                     // The first impulse sits on frame 0, with no quiet lead-in.
                     return f % 997 == 0 ? (c == 0 ? 1.0f : -1.0f) : f % 997 == 1 ? 0.9f : 0.0f;
                   }},
        HardSignal{"BurstAfterSilence",
                   [](std::size_t f, int) {
                     // The burst starts at frame 48000, so the input must run longer than one
                     // second.
                     return f < rate ? 0.0f
                                     : static_cast<float>(std::sin(2 * M_PI * 3000.0 * f / rate));
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TruePeakLimiter, LeavesWhatIsUnderTheCeilingUntouched) {
  std::vector<float> input(rate * channels);
  for (std::size_t i = 0; i < input.size(); ++i) {
    input[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 440.0 * (i / channels) / rate));
  }
  TruePeakLimiter limiter(channels, rate, -1.0);
  // Exact equality: even a rounding difference or a shift by one sample fails.
  EXPECT_EQ(limit(input, limiter), input);
  EXPECT_FALSE(limiter.engaged());
  EXPECT_EQ(limiter.limited_fraction(), 0.0);
}

TEST(TruePeakLimiter, CountsTheLimitedShareOfBlocks) {
  // Ten blocks of 400 ms, a loud click in one of them.
  std::vector<float> input(channels * rate * 4, 0.1f);
  // Frame 60000 lies 50 ms into the fourth block (1.2 to 1.6 s); gain reduction reaching a
  // neighbouring block would give 0.2.
  input[channels * (rate / 100 * 125)] = 1.0f;  // 1.25 s: the release ends by 1.6 s
  TruePeakLimiter limiter(channels, rate, -1.0);
  limit(input, limiter);
  EXPECT_DOUBLE_EQ(limiter.limited_fraction(), 0.1);
}

}  // namespace
}  // namespace orvo
