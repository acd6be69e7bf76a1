/*
 * Checks the conversions between magnitude, decibels and the 0 to 1 scale through a table of
 * function pointers, then the chained conversion from normalized value to magnitude and the two
 * fixed limits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orvo.h"
#include "orvo/signals/decibel.h"

namespace orvo {
namespace {

TEST(Decibel, ConversionsFollowTheSixtyDecibelFloor) {
  struct Case {
    const char* name;
    float (*convert)(float);
    float input;
    float expected;
  };
  // Only magnitude 0 is mapped to -60; 0.0001 gives 20 * log10(0.0001) = -80. The way back gives 0
  // from -60 downwards, and normalizing clamps: (-30 + 60) / 60 = 0.5.
  const Case cases[] = {
      {"magnitude 0", orvo_magnitude_to_decibel, 0.0f, -60.0f},
      {"magnitude 1", orvo_magnitude_to_decibel, 1.0f, 0.0f},
      {"magnitude 0.5", orvo_magnitude_to_decibel, 0.5f, -6.0206f},
      {"magnitude 0.0001 has no clamp", orvo_magnitude_to_decibel, 0.0001f, -80.0f},
      {"decibel -60", orvo_decibel_to_magnitude, -60.0f, 0.0f},
      {"decibel -59.9", orvo_decibel_to_magnitude, -59.9f, 0.0010116f},
      {"decibel 0", orvo_decibel_to_magnitude, 0.0f, 1.0f},
      {"decibel -100", orvo_decibel_to_magnitude, -100.0f, 0.0f},
      {"normalize -80", orvo_normalize_decibel, -80.0f, 0.0f},
      {"normalize -30", orvo_normalize_decibel, -30.0f, 0.5f},
      {"normalize 6", orvo_normalize_decibel, 6.0f, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.convert(c.input), c.expected, 1e-4f) << c.name;
  }
  // Kept out of the table because EXPECT_NEAR fails on NaN.
  EXPECT_TRUE(std::isnan(orvo_magnitude_to_decibel(-1.0f)));
  EXPECT_TRUE(std::isnan(orvo_normalize_decibel(NAN)));
}

TEST(Decibel, GainSettersStoreTheMagnitudeOfTheNormalizedValue) {
  const auto stored = normalized_to_magnitude;
  EXPECT_FLOAT_EQ(stored(1.0f), 1.0f);
  // 0.5 stands for -30 dB, and 10^(-30 / 20) = 0.031623.
  EXPECT_NEAR(stored(0.5f), 0.031623f, 1e-6f);
  EXPECT_EQ(stored(0.0f), 0.0f);
  EXPECT_EQ(stored(-0.5f), 0.0f);
}

TEST(Limits, SixteenStripsOfFourSlots) {
  EXPECT_EQ(orvo_get_output_channel_strip_count_max(), 16u);
  EXPECT_EQ(orvo_get_plugin_slot_count_max_per_output_channel(), 4u);
}

}  // namespace
}  // namespace orvo
