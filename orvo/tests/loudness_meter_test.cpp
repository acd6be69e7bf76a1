// Loudness measured by the engine against ffmpeg's ebur128 filter on the same files.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixture_files.h"
#include "loudness_fixtures.h"
#include "orvo/codec/audio_file_decoder.h"
#include "orvo/loudness/loudness_meter.h"

namespace orvo {
namespace {

using halvory::testing::ffmpeg_loudness;
using halvory::testing::make_speech_over_music;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

struct Format {
  int rate;
  int channels;
  bool mp3;
};

class LoudnessMeterTest : public ::testing::TestWithParam<Format> {};

TEST_P(LoudnessMeterTest, AgreesWithFfmpeg) {
  const Format format = GetParam();
  const TemporaryFolder folder("loudness-meter");
  const auto wav = folder / "show.wav";
  ASSERT_TRUE(make_speech_over_music(wav, format.rate, format.channels, 20.0));
  auto file = wav;
  if (format.mp3) {
    file = folder / "show.mp3";
    ASSERT_TRUE(run_command("lame --quiet -b 128 '" + wav.string() + "' '" + file.string() + "'"));
  }
  // Both sides read the same file, the MP3 where there is one, so what the encoder changes affects
  // both readings and does not use up the tolerances.
  const auto expected = ffmpeg_loudness(file);
  ASSERT_TRUE(expected);
  const LoudnessSummary measured = measure_file_loudness(file);
  EXPECT_NEAR(measured.integrated_lufs, expected->integrated_lufs, 0.1);
  EXPECT_NEAR(measured.true_peak_dbtp, expected->true_peak_dbtp, 0.2);
  EXPECT_NEAR(measured.range_lu, expected->range_lu, 0.2);
  // The true peak also estimates the signal between samples, so it cannot lie below the largest
  // sample.
  EXPECT_LE(measured.sample_peak_dbfs, measured.true_peak_dbtp);
  // Agreement alone would also hold for a nearly silent recording; this shows that there was
  // something to measure.
  EXPECT_GT(measured.integrated_lufs, -40.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, LoudnessMeterTest,
                         ::testing::Values(Format{44100, 2, false}, Format{48000, 2, false},
                                           Format{44100, 1, false}, Format{48000, 1, false},
                                           Format{44100, 2, true}, Format{48000, 1, true}),
                         [](const auto& info) {
                           // Format{48000, 1, true} becomes "48000HzMonoMp3"; two formats with the
                           // same name would be rejected by GoogleTest.
                           return std::to_string(info.param.rate) + "Hz" +
                                  (info.param.channels == 1 ? "Mono" : "Stereo") +
                                  (info.param.mp3 ? "Mp3" : "Wav");
                         });

TEST(LoudnessMeter, SilenceIsMinusInfinityAndMonoWeighsOneChannel) {
  LoudnessMeter silent(2, 48000);
  // Three seconds of interleaved stereo: 2 * 48000 * 3 = 288000 samples.
  silent.add(std::vector<float>(2 * 48000 * 3, 0.0f));
  EXPECT_EQ(silent.summary().integrated_lufs, -INFINITY);
  EXPECT_EQ(silent.summary().true_peak_dbtp, -INFINITY);
  EXPECT_EQ(silent.momentary_lufs(), -INFINITY);

  // The same 1 kHz tone in one channel and on both sides of two: 3 LU apart.
  std::vector<float> mono(48000 * 5);
  std::vector<float> stereo(2 * mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    // At 48 samples per cycle, the 12th after the start falls on the crest, so the sample peak is
    // the full 0.1, and 20 * log10(0.1) = -20 dBFS.
    mono[i] = 0.1f * static_cast<float>(std::sin(2 * M_PI * 1000.0 * i / 48000.0));
    stereo[2 * i] = stereo[2 * i + 1] = mono[i];
  }
  LoudnessMeter one(1, 48000);
  LoudnessMeter two(2, 48000);
  one.add(mono);
  two.add(stereo);
  // The histogram counts in tenths of a LU.
  EXPECT_NEAR(two.summary().integrated_lufs - one.summary().integrated_lufs, 3.01, 0.1);
  EXPECT_NEAR(one.summary().sample_peak_dbfs, -20.0, 0.01);
}

TEST(LoudnessMeter, FileOfAnotherKindIsRefused) {
  EXPECT_THROW(measure_file_loudness("/nowhere/show.flac"), DecodeError);
  // A missing file of a supported kind ends in the same exception type as an unsupported one.
  EXPECT_THROW(measure_file_loudness("/nowhere/show.wav"), DecodeError);
}

}  // namespace
}  // namespace orvo
