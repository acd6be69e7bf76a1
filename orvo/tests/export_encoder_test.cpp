// Which container a WAV export is written in, decided from its length before it starts.

#include "export/export_encoder.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "child_process.h"
#include "fixture_files.h"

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

TEST(ExportEncoder, WavInfoChunkGoesIntoEitherContainer) {
  halvory::testing::TemporaryFolder folder("wav-info");
  EpisodeTag episode;
  episode.title = "Pilot";
  episode.show = "The Show";
  const std::vector<float> samples(2 * 4800, 0.25f);
  // The larger bound starts an RF64 file, which libsndfile writes as plain RIFF when it fits.
  for (const std::uint64_t most_frames : {std::uint64_t{4800}, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(most_frames);
    const auto path = folder / ("out-" + std::to_string(most_frames) + ".wav");
    auto encoder = open_wav_encoder(path, 2, 48000, most_frames, &episode);
    encoder->encode(samples);
    encoder->finish();
    const auto probed = halvory::testing::run_and_capture(
        {"ffprobe", "-v", "error", "-show_format", "-show_streams", "-of", "json", path.string()});
    ASSERT_EQ(probed.exit_status, 0);
    const auto json = nlohmann::json::parse(probed.output);
    EXPECT_EQ(json.at("format").at("tags").at("title"), "Pilot");
    EXPECT_EQ(json.at("format").at("tags").at("artist"), "The Show");
    EXPECT_EQ(json.at("streams").at(0).at("duration_ts"), 4800);
  }
}

}  // namespace
}  // namespace orvo
