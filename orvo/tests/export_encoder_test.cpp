// Which container a WAV export is written in, decided from its length before it starts.

#include "export/export_encoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orvo {
namespace {

TEST(ExportEncoder, AnExportRendersAtMostWholeStepsUpToItsEndAndOneMore) {
  struct Case {
    double length;
    std::uint32_t rate;
    std::uint64_t most;
  };
  const Case cases[] = {
      {0.0, 48000, 32},                 // one step renders even an empty project
      {10000.5 / 48000, 48000, 10048},  // 313 steps reach the end
      {1.0, 44100, 44160},              // 1379 steps reach the end
      {std::numeric_limits<double>::infinity(), 48000, std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(most_export_frames(c.length, c.rate), c.most) << c.length << " s at " << c.rate;
  }
}

TEST(ExportEncoder, WavTakesRf64OnlyWhenTheDataDoesNotFitUnder4GiB) {
  struct Case {
    const char* name;
    double hours;
    std::uint32_t rate;
    std::uint16_t channels;
    bool rf64;
  };
  // 16-bit stereo at 48 kHz fills 4 GiB in about 6.2 hours, mono in about 12.4.
  const Case cases[] = {
      {"an episode", 1.5, 48000, 2, false},
      {"six hours of stereo", 6.0, 48000, 2, false},
      {"six and a half hours of stereo", 6.5, 48000, 2, true},
      {"twelve hours of mono", 12.0, 48000, 1, false},
      {"thirteen hours of mono", 13.0, 48000, 1, true},
      {"thirteen hours of mono at 44.1 kHz", 13.0, 44100, 1, false},
      {"a day of stereo", 24.0, 44100, 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wav_needs_rf64(most_export_frames(c.hours * 3600.0, c.rate), c.channels), c.rf64)
        << c.name;
  }
}

TEST(ExportEncoder, Rf64BeginsWhereTheRiffSizeFieldWouldOverflow) {
  // 0xFFFFFFFF bytes after the first 8, less the room kept for the header chunks.
  const std::uint64_t stereo_frames = (std::uint64_t{0xFFFFFFFF} + 8 - 1024) / 4;
  EXPECT_FALSE(wav_needs_rf64(stereo_frames, 2));
  EXPECT_TRUE(wav_needs_rf64(stereo_frames + 1, 2));
  EXPECT_TRUE(wav_needs_rf64(std::numeric_limits<std::uint64_t>::max(), 2));
}

}  // namespace
}  // namespace orvo
