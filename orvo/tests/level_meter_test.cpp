#include "orvo/signals/level_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "allocation_counter.h"

namespace orvo {
namespace {

TEST(LevelMeter, WindowHoldsFourTenthsOfASecondOfBlocks) {
  struct Case {
    std::uint32_t rate, block;
    std::size_t window;
  };
  for (const Case c :
       {Case{48000, 512, 38}, Case{44100, 256, 69}, Case{48000, 32, 600}, Case{8000, 4096, 1}}) {
    EXPECT_EQ(LevelMeter(c.rate, c.block).window_size(), c.window) << c.rate << "/" << c.block;
  }
}

TEST(LevelMeter, AverageAndPeakMoveOnePercentPerBlock) {
  LevelMeter meter(48000, 512);  // window of 38 blocks
  const std::vector<AudioFrame> block(32, AudioFrame{0.5f, -0.25f});
  meter.process(block);
  EXPECT_FLOAT_EQ(meter.average_magnitude().first, 0.005f);
  EXPECT_FLOAT_EQ(meter.average_magnitude().second, 0.0025f);
  EXPECT_FLOAT_EQ(meter.peak_magnitude().first, 0.01f * 0.005f);

  float average = 0.005f;
  float peak = 0.01f * 0.005f;
  for (int i = 1; i < 100; ++i) {
    EXPECT_NO_ALLOCATION(meter.process(block));
    average = 0.01f * 0.5f + 0.99f * average;
    peak = 0.99f * peak + 0.01f * average;  // the window's largest is the newest while rising
  }
  EXPECT_NEAR(meter.average_magnitude().first, average, 1e-6f);
  EXPECT_NEAR(meter.peak_magnitude().first, peak, 1e-6f);

  // After the level drops, the peak keeps following the loudest block still in the window.
  const float loudest = average;
  const std::vector<AudioFrame> silence(32);
  meter.process(silence);
  EXPECT_NEAR(meter.peak_magnitude().first, 0.99f * peak + 0.01f * loudest, 1e-6f);
}

// The peak follows the largest average of the last W blocks, the window starting with W zeros;
// here set against a plain scan of the window for levels that rise, fall, and do both.
TEST(LevelMeter, PeakFollowsTheLargestAverageInTheWindow) {
  struct Case {
    const char* name;
    std::size_t window;
    float (*level)(int block);
  };
  const Case cases[] = {
      {"rising", 5, [](int b) { return 0.01f * static_cast<float>(b); }},
      {"falling", 5, [](int b) { return 1.0f - 0.01f * static_cast<float>(b); }},
      {"sawtooth", 7, [](int b) { return static_cast<float>(b % 11) / 10.0f; }},
      {"bursts", 3, [](int b) { return b % 9 == 0 ? 1.0f : 0.0f; }},
      {"one block", 1, [](int b) { return static_cast<float>((b * 7) % 5); }},
      {"noisy", 38, [](int b) { return static_cast<float>((b * 7919) % 101) / 100.0f; }},
  };
  for (const Case& c : cases) {
    ChannelLevel level(c.window);
    std::vector<float> window(c.window, 0.0f);
    float average = 0.0f;
    float peak = 0.0f;
    for (int b = 0; b < 200; ++b) {
      EXPECT_NO_ALLOCATION(level.push(c.level(b)));
      average = 0.01f * c.level(b) + 0.99f * average;
      window[static_cast<std::size_t>(b) % c.window] = average;
      peak = 0.99f * peak + 0.01f * *std::max_element(window.begin(), window.end());
      ASSERT_EQ(level.average(), average) << c.name << ", block " << b;
      ASSERT_EQ(level.peak(), peak) << c.name << ", block " << b;
    }
  }
}

}  // namespace
}  // namespace orvo
