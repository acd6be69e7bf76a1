#include "hosting/test_tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "allocation_counter.h"

namespace vorrand::vexal {
namespace {

// Plays the tone into two channels in device blocks; answers the left channel.
std::vector<float> play(TestTone& tone, int blocks, int block = 256) {
  std::vector<float> left(static_cast<std::size_t>(blocks * block), 0.0f);
  std::vector<float> right(left.size(), 0.0f);
  for (int b = 0; b < blocks; ++b) {
    float* outputs[] = {left.data() + b * block, right.data() + b * block};
    EXPECT_NO_ALLOCATION(tone.AddTo(outputs, 2, block));
  }
  EXPECT_EQ(left, right);
  return left;
}

bool silent(const std::vector<float>& samples, std::size_t from = 0) {
  return std::all_of(samples.begin() + static_cast<std::ptrdiff_t>(from), samples.end(),
                     [](float s) { return s == 0.0f; });
}

TEST(TestTone, OneSecondOfA440HertzSineFadedInAndOutThenSilence) {
  TestTone tone;
  tone.Play();  // before the device started: nothing
  tone.Prepare(44100.0);
  EXPECT_TRUE(silent(play(tone, 4)));

  tone.Play();
  const std::vector<float> samples = play(tone, 200);  // 51200 samples
  EXPECT_EQ(samples[0], 0.0f);
  EXPECT_NEAR(samples[22050], 0.5f * std::sin(2.0 * M_PI * 440.0 / 44100.0 * 22050), 1e-6);
  EXPECT_NEAR(*std::max_element(samples.begin() + 20000, samples.begin() + 21000), 0.5f, 0.001f);
  // Half way through the fade-in the tone is at half its level.
  EXPECT_NEAR(*std::max_element(samples.begin() + 2150, samples.begin() + 2260), 0.25f, 0.01f);
  EXPECT_TRUE(silent(samples, 44100));

  tone.Play();  // again from the start
  const std::vector<float> again = play(tone, 200);
  EXPECT_EQ(again, samples);
}

}  // namespace
}  // namespace vorrand::vexal
