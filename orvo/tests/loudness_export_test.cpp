// Normalised exports and measurements through the engine's export worker, checked by ffmpeg's
// ebur128 filter on the written files.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine_updates.h"
#include "fixture_files.h"
#include "loudness_fixtures.h"
#include "orvo/engine/audio_engine.h"

namespace orvo {
namespace {

using halvory::testing::ffmpeg_loudness;
using halvory::testing::make_speech_over_music;
using halvory::testing::pcm16_of;
using halvory::testing::TemporaryFolder;
using namespace engine_update;

// Recordings, engine and exports share this rate, so the sample-by-sample comparisons below need
// not allow for resampling.
constexpr std::uint32_t rate = 48000;

class LoudnessExportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_folder = new TemporaryFolder("loudness-export");
    ASSERT_TRUE(make_speech_over_music(*shared_folder / "show.wav", rate, 2, 20.0));
    ASSERT_TRUE(make_speech_over_music(*shared_folder / "quiet.wav", rate, 2, 20.0, -20, -40));
  }
  // The derived suites inherit this pair and share the one pointer, so each suite makes the folder
  // afresh and the exchange leaves null behind for the next.
  static void TearDownTestSuite() { delete std::exchange(shared_folder, nullptr); }

  void SetUp() override { context = engine.create_audio_io_context(rate, 256, 2, 2, nullptr); }

  // A project of the file from time 0, or at `at` seconds.
  void play(const std::filesystem::path& file, double at = 0.0) {
    // Loading is reported through an update, so the buffer is fetched only once BufferCompleted
    // has come. The clip then covers the whole buffer without fades: 20 s of sound played at 900
    // runs from 900 to 920.
    engine.create_buffer_from_file(file);
    wait_for([](const AudioEngineUpdate& u) { return std::holds_alternative<BufferCompleted>(u); });
    const auto buffer = engine.get_lpcm_data(AudioBufferId(file));
    play_only(engine, *context,
              PlaybackClip{buffer, 0.0, at, at + buffer->duration_in_seconds(), 0.0, 0.0});
  }

  // Updates until `match` holds for one of them; answers every update seen.
  template <typename Match>
  std::vector<AudioEngineUpdate> wait_for(Match match) {
    // Callers take updates.back() as the match, so the list has to end with the update that
    // satisfied it.
    return wait_for_update(engine, match, std::chrono::seconds(120));
  }

  // A cancelled or failed export ends with this update too, so callers still have to look at its
  // error and path.
  static bool is_finished(const AudioEngineUpdate& u) {
    return std::holds_alternative<ExportFinished>(u);
  }

  void export_at(const std::filesystem::path& path, bool mp3, std::uint16_t channels,
                 LoudnessTarget target) {
    engine.export_to_file_at_loudness(path, mp3, channels, rate, 256, std::nullopt, target, {}, {});
  }

  // Whether no file but `keep` is left in the export's folder.
  static bool only_file_left(const std::filesystem::path& folder, const std::string& keep) {
    // An empty folder passes as well, so a caller has to show by other means that the export
    // exists, as the preset test does by measuring it first.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename() != keep) {
        return false;
      }
    }
    return true;
  }

  static inline TemporaryFolder* shared_folder = nullptr;
  // Members are destroyed from the last to the first: the context goes before the engine that made
  // it, and the engine before the folder it writes to.
  TemporaryFolder folder{"loudness-export-out"};
  AudioEngine engine;
  std::unique_ptr<AudioThreadContext> context;
};

struct Preset {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits or underscores.
  const char* name;
  double integrated_lufs;
  std::uint16_t channels;
  bool mp3;
};

class LoudnessPresetTest : public LoudnessExportTest,
                           public ::testing::WithParamInterface<Preset> {};

TEST_P(LoudnessPresetTest, WrittenFileMeetsTheTarget) {
  const Preset preset = GetParam();
  play(*shared_folder / "show.wav");
  const auto path = folder / (std::string("normalised") + (preset.mp3 ? ".mp3" : ".wav"));
  const LoudnessTarget target{preset.integrated_lufs, -1.0};
  export_at(path, preset.mp3, preset.channels, target);
  const auto updates = wait_for(is_finished);
  const auto& finished = std::get<ExportFinished>(updates.back());
  ASSERT_FALSE(finished.error) << *finished.error;
  EXPECT_EQ(finished.path, path.string());

  // Progress runs over both renderings, the first to half the total.
  double last = 0.0;
  bool second_half = false;
  for (const auto& update : updates) {
    if (const auto* progress = std::get_if<ExportProgress>(&update)) {
      EXPECT_GE(progress->done, last);
      EXPECT_LE(progress->done, progress->total);
      last = progress->done;
      second_half = second_half || progress->done > progress->total / 2;
    }
  }
  // The checks in the loop would also pass with no progress at all, or with progress that stops
  // after the first rendering; this one demands the second.
  EXPECT_TRUE(second_half);

  const auto measured = ffmpeg_loudness(path);
  ASSERT_TRUE(measured);
  // Loudness is a target and may miss to either side, while the peak is a ceiling and is bounded
  // only from above: the -16 presets accept -16.5 to -15.5 LUFS and a true peak up to -0.9 dBTP.
  EXPECT_NEAR(measured->integrated_lufs, target.integrated_lufs, 0.5);
  EXPECT_LE(measured->true_peak_dbtp, target.true_peak_dbtp + 0.1);

  const auto& report = engine.last_loudness_report();
  ASSERT_TRUE(report && report->written);
  EXPECT_NEAR(report->written->integrated_lufs, measured->integrated_lufs, 0.15);
  EXPECT_NEAR(report->written->true_peak_dbtp, measured->true_peak_dbtp, 0.25);
  // The gain is the plain difference between target and mix, as a change of 1 dB moves the
  // loudness by 1 LU: a mix at -20 LUFS needs +4 dB to reach -16.
  EXPECT_NEAR(report->mix.integrated_lufs + report->gain_db, target.integrated_lufs, 0.01);
  EXPECT_TRUE(only_file_left(folder.path(), path.filename()));
}

INSTANTIATE_TEST_SUITE_P(
    Presets, LoudnessPresetTest,
    ::testing::Values(Preset{"Stereo16Mp3", -16, 2, true}, Preset{"Stereo16Wav", -16, 2, false},
                      Preset{"Mono19Mp3", -19, 1, true}, Preset{"Mono19Wav", -19, 1, false},
                      Preset{"Stereo23Mp3", -23, 2, true}, Preset{"Stereo23Wav", -23, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct GainCase {
  const char* name;
  const char* file;
  double target;
  bool limited;
  // The bounds bracket the loudness of the mix, which is the target less the gain: 18 to 23 dB
  // towards -16 means a mix between -39 and -34 LUFS, and -9 to -4 dB towards -23 one between -19
  // and -14.
  double least_gain_db;
  double most_gain_db;
};

class LoudnessGainTest : public LoudnessExportTest,
                         public ::testing::WithParamInterface<GainCase> {};

// A quiet recording needs a large gain and the limiter; a loud one is turned down and nothing
// more.
TEST_P(LoudnessGainTest, LimiterWorksOnlyWhereTheGainWouldPassTheCeiling) {
  const GainCase c = GetParam();
  play(*shared_folder / c.file);
  const auto path = folder / "out.wav";
  export_at(path, false, 2, {c.target, -1.0});
  const auto updates = wait_for(is_finished);
  ASSERT_FALSE(std::get<ExportFinished>(updates.back()).error);
  const auto& report = engine.last_loudness_report();
  ASSERT_TRUE(report);
  EXPECT_GE(report->gain_db, c.least_gain_db);
  EXPECT_LE(report->gain_db, c.most_gain_db);
  EXPECT_EQ(report->limiter_engaged, c.limited);
  // The fraction has to agree with the flag: above zero when the limiter engaged, zero when it did
  // not.
  EXPECT_EQ(report->limited_fraction > 0.0, c.limited);
  const auto measured = ffmpeg_loudness(path);
  ASSERT_TRUE(measured);
  EXPECT_LE(measured->true_peak_dbtp, -1.0 + 0.1);
  // Without limiting, the export is the mix times one constant gain, so it should land closer to
  // the target than the 0.5 LU that the preset test allows.
  if (!c.limited) {
    EXPECT_NEAR(measured->integrated_lufs, c.target, 0.2);
  }

  // As long as the plain export, and in line with it: the limiter's look-ahead is made up for.
  const auto plain_path = folder / "plain.wav";
  // Channels, rate and block size are those of the normalised export, so the two files can differ
  // only by what the loudness target brings in.
  engine.export_to_file(plain_path, false, 2, rate, 256, std::nullopt, {});
  ASSERT_FALSE(std::get<ExportFinished>(wait_for(is_finished).back()).error);
  const auto plain = pcm16_of(plain_path);
  const auto normalised = pcm16_of(path);
  ASSERT_EQ(normalised.size(), plain.size());
  // Samples of the two channels are interleaved: a lag of 2 is one frame, and an odd lag sets one
  // channel against the other.
  const auto correlation = [&](std::ptrdiff_t lag) {
    double sum = 0;
    // Staying 64 samples away from both ends keeps i + lag inside the file for the lags of up to 4
    // tried below. Adding 64 to i, rather than taking it from the size, avoids an unsigned wrap
    // when the file is shorter than that.
    for (std::size_t i = 64; i + 64 < plain.size(); ++i) {
      sum += static_cast<double>(plain[i]) * normalised[i + lag];
    }
    return sum;
  };
  // A constant gain scales the sums for all lags alike, so they can be compared without
  // normalising. A delay left over from the look-ahead would move the largest sum away from lag 0.
  for (const std::ptrdiff_t lag : {-4, -2, -1, 1, 2, 4}) {
    EXPECT_GT(correlation(0), correlation(lag)) << "lag " << lag;
  }
}

INSTANTIATE_TEST_SUITE_P(Recordings, LoudnessGainTest,
                         ::testing::Values(GainCase{"QuietSpeech", "quiet.wav", -16, true, 18, 23},
                                           GainCase{"LoudSpeech", "show.wav", -23, false, -9, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoudnessExportTest, ExportWithoutTargetWritesTheMixAsBefore) {
  play(*shared_folder / "show.wav");
  const auto path = folder / "plain.wav";
  engine.export_to_file(path, false, 2, rate, 256, std::nullopt, {});
  const auto updates = wait_for(is_finished);
  ASSERT_FALSE(std::get<ExportFinished>(updates.back()).error);
  // One clip at unity gain: the file's samples, then silence to the step's end.
  const auto source = pcm16_of(*shared_folder / "show.wav");
  auto written = pcm16_of(path);
  // Fatal, because the comparisons below read source.size() samples from `written` and step that
  // far into it.
  ASSERT_GE(written.size(), source.size());
  // A step is 64 frames of two samples, so the padding stays under 128 samples.
  ASSERT_LT(written.size(), source.size() + 2 * 64);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), written.begin()));
  EXPECT_TRUE(std::all_of(written.begin() + static_cast<std::ptrdiff_t>(source.size()),
                          written.end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_FALSE(engine.last_loudness_report());
}

TEST_F(LoudnessExportTest, MeasurementWritesNothingAndAgreesWithFfmpeg) {
  play(*shared_folder / "show.wav");
  engine.measure_loudness(2, rate, 256, {});
  const auto updates = wait_for(
      [](const AudioEngineUpdate& u) { return std::holds_alternative<LoudnessMeasured>(u); });
  EXPECT_FALSE(std::get<LoudnessMeasured>(updates.back()).error);
  // A measurement announces itself like an export, with ExportStarted, but ends with
  // LoudnessMeasured instead of ExportFinished.
  EXPECT_TRUE(std::any_of(updates.begin(), updates.end(),
                          [](const auto& u) { return std::holds_alternative<ExportStarted>(u); }));
  const auto& report = engine.last_loudness_report();
  ASSERT_TRUE(report);
  // Only the mix was measured; `written` describes an output file, and there is none.
  EXPECT_FALSE(report->written);
  const auto expected = ffmpeg_loudness(*shared_folder / "show.wav");
  ASSERT_TRUE(expected);
  EXPECT_NEAR(report->mix.integrated_lufs, expected->integrated_lufs, 0.1);
  EXPECT_NEAR(report->mix.true_peak_dbtp, expected->true_peak_dbtp, 0.2);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(LoudnessExportTest, CancelledMeasurementSaysSo) {
  // The clip's late start puts 900 s of silence before it, so that the measurement is still
  // running when the cancel arrives.
  play(*shared_folder / "show.wav", 900.0);
  engine.measure_loudness(2, rate, 256, {});
  // Progress shows that the worker has begun, so the cancel meets a running measurement and not
  // one yet to start.
  wait_for([](const AudioEngineUpdate& u) { return std::holds_alternative<ExportProgress>(u); });
  engine.cancel_export();
  const auto updates = wait_for(
      [](const AudioEngineUpdate& u) { return std::holds_alternative<LoudnessMeasured>(u); });
  // A cancelled measurement reports this as its error, whereas a cancelled export leaves the error
  // unset and the path empty.
  EXPECT_EQ(std::get<LoudnessMeasured>(updates.back()).error, "cancelled");
  EXPECT_FALSE(engine.last_loudness_report());
}

class LoudnessCancelTest : public LoudnessExportTest, public ::testing::WithParamInterface<int> {};

// Cancelled while measuring or while writing, the export leaves nothing under the output's name
// and no partial file beside it.
TEST_P(LoudnessCancelTest, LeavesNoFile) {
  const int pass = GetParam();
  play(*shared_folder / "show.wav", 900.0);  // a quarter of an hour of silence: time to cancel
  const auto path = folder / "cancelled.mp3";
  export_at(path, true, 2, {-16, -1});
  wait_for([pass](const AudioEngineUpdate& u) {
    const auto* progress = std::get_if<ExportProgress>(&u);
    // The first half of the progress belongs to measuring, the second to writing. The exact middle
    // counts for neither: with a total of 1800, 899 matches pass 1, 901 matches pass 2 and 900
    // matches none.
    return progress != nullptr && (pass == 1 ? progress->done < progress->total / 2
                                             : progress->done > progress->total / 2);
  });
  engine.cancel_export();
  const auto updates = wait_for(is_finished);
  const auto& finished = std::get<ExportFinished>(updates.back());
  // With no error set, the empty path is what tells a cancelled export from a completed one.
  EXPECT_EQ(finished.path, "");
  EXPECT_FALSE(finished.error);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

INSTANTIATE_TEST_SUITE_P(Passes, LoudnessCancelTest, ::testing::Values(1, 2), [](const auto& info) {
  return info.param == 1 ? std::string("WhileMeasuring") : std::string("WhileWriting");
});

}  // namespace
}  // namespace orvo
