// Exporting a project offline to WAV and MP3, checked against the expected mix and, for MP3, by
// ffprobe and ffmpeg reading the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "child_process.h"
#include "engine_updates.h"
#include "fixture_files.h"
#include "orvo/engine/audio_engine.h"
#include "orvo/realtime/scoped_flush_denormals.h"
#include "orvo/recording/recording_controller.h"

namespace orvo {
namespace {

using halvory::testing::pcm16_of;
using halvory::testing::read_bytes;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;
using namespace engine_update;

// Tests that export at another rate pass their own. A time such as 10000.5 / rate lies halfway
// between two frames, so rounding cannot move a clip's end to another frame.
constexpr std::uint32_t rate = 48000;

// Collects what the shell command writes to standard output, reading until fread returns 0. The
// exit status is dropped and a command that cannot be started gives an empty string, so callers
// have to judge by the text. Standard error is included only if the command redirects it.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
      text.append(buffer, got);
    }
    ::pclose(pipe);
  }
  return text;
}

// Atomic, so the counts hold even when the export calls the plugin from another thread than the
// test's.
std::atomic<int> calls_on_live{0};
std::atomic<int> calls_on_copy{0};
// Only the addresses of these two ints matter: they serve as the plugin handles that count_calls
// tells apart.
int live_plugin = 0;
int copied_plugin = 0;

std::atomic<int> copy_calls_keeping_denormals{0};

// The callback every plugin handle in these tests ends up in. It leaves the sound as it is and
// only records which instance was run, and whether a copy ran without denormals being flushed.
void count_calls(void* plugin, float*, std::uint64_t, std::uint64_t) {
  ++(plugin == &live_plugin ? calls_on_live : calls_on_copy);
  if (plugin == &copied_plugin && !ScopedFlushDenormals::active()) {
    ++copy_calls_keeping_denormals;
  }
}

class ExportTest : public EngineWithSourceTest {
 protected:
  ExportTest() : EngineWithSourceTest("export") {}
  void SetUp() override {
    // In sox's notation 200000s is a number of samples, about 4.17 s at 48 kHz, which is enough
    // for the longest clip used here, 4 s.
    LoadSource("tone.wav", "200000s sine 440 sine 660 gain -6", count_calls);
  }

  // An export ends with this update whether it succeeded, was cancelled or failed, so a test has
  // to look at path and error afterwards. The tests read it from the back of what wait_for
  // returns.
  static bool is_finished(const AudioEngineUpdate& u) {
    return std::holds_alternative<ExportFinished>(u);
  }
};

TEST_F(ExportTest, WavExportHoldsTheMixUpToTheNextQuantumBoundary) {
  play_clip_until(10000.5 / rate);
  ChapterSequence chapters;
  chapters.add_chapter("ignored in WAV", 0.0);
  // Neither "new" nor "folder" exists yet, so the export has to create the parent folders itself.
  const auto path = folder / "new" / "folder" / "mix.wav";
  engine.export_to_file(path, false, 2, rate, 256, chapters, {});
  const auto updates = wait_for(is_finished);
  // Finds whichever comes first, the start or a progress report. Progress ahead of the start would
  // fail the check below.
  const auto first_export_record = std::find_if(updates.begin(), updates.end(), [](const auto& u) {
    return std::holds_alternative<ExportStarted>(u) || std::holds_alternative<ExportProgress>(u);
  });
  ASSERT_NE(first_export_record, updates.end());
  EXPECT_TRUE(std::holds_alternative<ExportStarted>(*first_export_record));
  const auto& finished = std::get<ExportFinished>(updates.back());
  EXPECT_EQ(finished.path, path.string());
  EXPECT_FALSE(finished.error.has_value());
  double last_progress = 0.0;
  for (const auto& update : updates) {
    if (const auto* progress = std::get_if<ExportProgress>(&update)) {
      // The total is the project's exact length, not the 10016 frames that are written after
      // rounding up to a whole quantum.
      EXPECT_DOUBLE_EQ(progress->total, 10000.5 / rate);
      EXPECT_GE(progress->done, last_progress);
      last_progress = progress->done;
    }
  }

  const auto bytes = read_bytes(path);
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");  // no tag in a WAV file
  EXPECT_EQ(halvory::testing::riff_layout(path), "RIFF WAVE fmt  data");
  const auto tone = pcm16_of(source);
  const auto mix = pcm16_of(path);
  ASSERT_EQ(mix.size(), 2u * 10016);  // 313 quanta: the first boundary at or after the end
  // The frames from 10001 to 10015 have to be there and be silent: the last quantum is written
  // whole rather than cut at the end of the project.
  for (std::size_t frame = 0; frame < 10016; ++frame) {
    for (int side = 0; side < 2; ++side) {
      // The clip sounds from its start at frame 0 and ends after frame 10000.
      const float expected = frame <= 10000 ? tone[2 * frame + side] / 32767.0f : 0.0f;
      // Compared without tolerance: a single clip at unchanged gain must come back as the very
      // sample that was read from the source.
      ASSERT_EQ(mix[2 * frame + side], to_pcm16(expected)) << frame << "/" << side;
    }
  }
}

TEST_F(ExportTest, MonoExportTakesTheLeftChannel) {
  play_clip_until(1000.5 / rate);
  const auto path = folder / "mono.wav";
  engine.export_to_file(path, false, 1, rate, 256, std::nullopt, {});
  wait_for(is_finished);
  const auto tone = pcm16_of(source);
  const auto mono = pcm16_of(path);
  // 1000.5 frames need 32 quanta of 32 frames, which makes 1024, with one sample per frame in a
  // mono file.
  ASSERT_EQ(mono.size(), 1024u);
  // The source is interleaved stereo, so index 2 * 500 is the left sample of frame 500.
  EXPECT_EQ(mono[500], to_pcm16(tone[2 * 500] / 32767.0f));
}

// Copies the bytes instead of casting the pointer, because an offset in a file need not be
// aligned. Nothing checks the range, so the caller must know that at + 2 bytes exist. The value is
// taken in the machine's byte order, which fits RIFF on a little-endian one.
std::uint16_t u16_at(const std::vector<char>& bytes, std::size_t at) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// As u16_at, for four bytes.
std::uint32_t u32_at(const std::vector<char>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

TEST_F(ExportTest, WavExportHasThePlainPcmHeaderThatPythonsWaveModuleReads) {
  play_clip_until(1000.5 / rate);
  struct Case {
    std::uint16_t channels;
    std::uint32_t sample_rate;
  };
  for (const Case c : {Case{2, 48000}, Case{1, 44100}}) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.sample_rate));
    const auto path = folder / ("plain-" + std::to_string(c.channels) + ".wav");
    engine.export_to_file(path, false, c.channels, c.sample_rate, 256, std::nullopt, {});
    const auto updates = wait_for(is_finished);
    ASSERT_FALSE(std::get<ExportFinished>(updates.back()).error.has_value());

    const auto bytes = read_bytes(path);
    // The fixed offsets below need the full 44 bytes: 12 for the RIFF header, 8 + 16 for the fmt
    // chunk and 8 for the data chunk's header, with the samples from byte 44 on.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(halvory::testing::riff_layout(path), "RIFF WAVE fmt  data");
    EXPECT_EQ(u32_at(bytes, 4), bytes.size() - 8);  // RIFF size
    // An extensible fmt chunk takes 40 bytes, which would also move the data chunk away from
    // offset 36.
    EXPECT_EQ(u32_at(bytes, 16), 16u);              // the fmt chunk of plain PCM
    EXPECT_EQ(u16_at(bytes, 20), 1u);               // WAVE_FORMAT_PCM
    EXPECT_EQ(u16_at(bytes, 22), c.channels);
    EXPECT_EQ(u32_at(bytes, 24), c.sample_rate);
    EXPECT_EQ(u16_at(bytes, 34), 16u);  // bits per sample
    EXPECT_EQ(std::string(bytes.data() + 36, 4), "data");
    EXPECT_EQ(u32_at(bytes, 40), bytes.size() - 44);

    // Python's wave module before 3.12 refuses the extensible format tag.
    const std::string read_back = output_of(
        "python3 -c 'import sys, wave\n"
        "with wave.open(sys.argv[1]) as w:\n"
        "    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
        "w.getnframes())' '" +
        path.string() + "' 2>&1");
    // Two bytes per sample and channel: the stereo case has 1024 frames, thus 4096 bytes of data
    // in a file of 4140.
    const std::size_t frames = (bytes.size() - 44) / (2u * c.channels);
    EXPECT_EQ(read_back, std::to_string(c.channels) + " 2 " + std::to_string(c.sample_rate) + " " +
                             std::to_string(frames) + "\n");
    // An empty data chunk would satisfy all the size checks above.
    EXPECT_GT(frames, 0u);
  }
}

TEST_F(ExportTest, Mp3ExportCarriesTheChaptersThatFfprobeReads) {
  play_clip_until(3.0);
  ChapterSequence chapters;
  chapters.add_chapter("Intro", 0.0);
  chapters.add_chapter("Late", 5.0);  // after the end: dropped
  // Rounds to 2001 ms, which must appear both as this chapter's start and as the end of the one
  // before it.
  chapters.add_chapter("Rounding", 2.0006);
  // Added after "Rounding" but starts before it, so the tag has to be in order of time and not of
  // insertion. The title also checks that characters of two and three UTF-8 bytes survive.
  chapters.add_chapter("Café ☕", 1.0);
  chapters.add_chapter("End", 3.0);  // exactly at the end: kept, zero length
  const auto path = folder / "show.mp3";
  engine.export_to_file(path, true, 2, rate, 256, chapters, {});
  const auto updates = wait_for(is_finished);
  const auto& finished = std::get<ExportFinished>(updates.back());
  ASSERT_FALSE(finished.error.has_value()) << *finished.error;

  const auto probe = nlohmann::json::parse(
      output_of("ffprobe -v error -show_chapters -show_streams -show_format -of json '" +
                path.string() + "'"));
  const auto& listed = probe.at("chapters");
  ASSERT_EQ(listed.size(), 4u);
  // Title, start and end. ffprobe gives times as text with six decimals, so they are compared as
  // strings. Each chapter ends where the next begins, and the last at the end of the project.
  const std::vector<std::tuple<std::string, std::string, std::string>> expected{
      {"Intro", "0.000000", "1.000000"},
      {"Café ☕", "1.000000", "2.001000"},
      {"Rounding", "2.001000", "3.000000"},
      {"End", "3.000000", "3.000000"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(listed[i].at("tags").at("title"), std::get<0>(expected[i]));
    EXPECT_EQ(listed[i].at("start_time"), std::get<1>(expected[i]));
    EXPECT_EQ(listed[i].at("end_time"), std::get<2>(expected[i]));
  }
  const auto& stream = probe.at("streams").at(0);
  EXPECT_EQ(stream.at("codec_name"), "mp3");
  EXPECT_EQ(stream.at("sample_rate"), "48000");
  EXPECT_EQ(stream.at("channels"), 2);
  // MP3 holds whole frames of 1152 samples, 24 ms at 48 kHz, and the encoder adds padding, so the
  // duration cannot match exactly. The tolerance is about two such frames.
  EXPECT_NEAR(std::stod(probe.at("format").at("duration").get<std::string>()), 3.0, 0.05);
  // Decodes the whole file and discards the sound, which reaches damage that reading the headers
  // would not.
  EXPECT_TRUE(run_command("ffmpeg -v error -i '" + path.string() + "' -f null - 2>/dev/null"));
  EXPECT_EQ(std::string(read_bytes(path).data(), 3), "ID3");
}

TEST_F(ExportTest, Mp3WithoutChaptersHasNoTag) {
  play_clip_until(0.5);
  // The capture has to begin before the export, which logs the message, and is read only once the
  // export has finished.
  testing::internal::CaptureStdout();
  // An empty sequence is not the same as std::nullopt: the export tries to make a tag from it,
  // logs that it cannot and still writes the sound.
  engine.export_to_file(folder / "plain.mp3", true, 1, 44100, 256, ChapterSequence(), {});
  wait_for(is_finished);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "[DEBUG] id3 tag not exported: can't create Tag from an empty ChapterSequence"),
            std::string::npos);
  EXPECT_NE(std::string(read_bytes(folder / "plain.mp3").data(), 3), "ID3");
}

TEST_F(ExportTest, CancellingLeavesThePartialFileAndReportsNoPath) {
  play_clip_until(4.0);
  const auto path = folder / "cancelled.mp3";
  engine.export_to_file(path, true, 2, rate, 256, std::nullopt, {});
  engine.cancel_export();
  const auto updates = wait_for(is_finished);
  const auto& finished = std::get<ExportFinished>(updates.back());
  // No path and no error together mean cancelled. A success carries the path, and a failure
  // carries an error.
  EXPECT_EQ(finished.path, "");
  EXPECT_FALSE(finished.error.has_value());
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A bare file name is a file in the working folder, not a folder that cannot be made.
TEST_F(ExportTest, ExportToABareFileNameWritesInTheWorkingFolder) {
  play_clip_until(0.1);
  const auto previous = std::filesystem::current_path();
  // The working folder belongs to the whole process. It is put back only after the export has
  // finished, so the relative name means this folder whenever the file is opened.
  std::filesystem::current_path(folder.path());
  engine.export_to_file("bare.wav", false, 2, rate, 256, std::nullopt, {});
  const auto updates = wait_for(is_finished);
  std::filesystem::current_path(previous);
  const auto& finished = std::get<ExportFinished>(updates.back());
  EXPECT_FALSE(finished.error) << *finished.error;
  // 0.1 s is 4800 frames, exactly 150 quanta, so nothing is added at the end.
  EXPECT_EQ(pcm16_of(folder / "bare.wav").size(), 2u * 4800);
}

TEST_F(ExportTest, AnExportThatCannotStartIsReportedAsFailedAndTheNextOneWorks) {
  play_clip_until(0.1);
  testing::internal::CaptureStdout();
  // Folders cannot be created under /proc, not even by root, so this export fails before it
  // starts.
  engine.export_to_file("/proc/halvory/out.mp3", true, 2, rate, 256, std::nullopt, {});
  // Requested without waiting for the first one, to show that a failed start does not block what
  // follows.
  engine.export_to_file(folder / "after.wav", false, 2, rate, 256, std::nullopt, {});
  // is_finished would already match the failed export, so this waits for the second one by its
  // path.
  const auto updates = wait_for([&](const AudioEngineUpdate& u) {
    const auto* finished = std::get_if<ExportFinished>(&u);
    return finished != nullptr && finished->path == (folder / "after.wav").string();
  });
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[DEBUG] failed to start export: "),
            std::string::npos);
  // Only the second export counts as started. The failed one reports its end without ever having
  // reported a start.
  EXPECT_EQ(std::count_if(updates.begin(), updates.end(),
                          [](const auto& u) { return std::holds_alternative<ExportStarted>(u); }),
            1);
  std::vector<ExportFinished> finished;
  for (const auto& update : updates) {
    if (const auto* f = std::get_if<ExportFinished>(&update)) {
      finished.push_back(*f);
    }
  }
  ASSERT_EQ(finished.size(), 2u);
  // Whoever waits for the first export learns that it failed, and why.
  EXPECT_TRUE(finished[0].error.has_value() && !finished[0].error->empty());
  EXPECT_EQ(finished[1].path, (folder / "after.wav").string());
  EXPECT_FALSE(finished[1].error.has_value());
}

TEST_F(ExportTest, ExportRunsThePluginCopiesNeverTheLiveInstances) {
  play_clip_until(0.2);
  engine.mount_plugin_for_channel(0, 0, &live_plugin);
  std::vector<AudioFrame> input(256), output(256);
  context->process(input, output);  // mounted
  // The block just processed may have run the live plugin, and only calls made during the export
  // are to be counted. calls_on_copy still has its initial 0, as no other test here hands out a
  // copy.
  calls_on_live = 0;
  // The last argument pairs each live instance with the copy that the export runs in its place.
  engine.export_to_file(folder / "plugins.wav", false, 2, rate, 256, std::nullopt,
                        {{&live_plugin, &copied_plugin}});
  wait_for(is_finished);
  EXPECT_EQ(calls_on_live, 0);
  EXPECT_EQ(calls_on_copy, 300);  // every quantum of 0.2 s, rounded up: 300 × 32 frames
  EXPECT_EQ(copy_calls_keeping_denormals, 0);
}

// Runs in a child whose files cannot grow past 64 KiB: exports four seconds of `source` to a WAV
// file and reports how the export finished.
std::string export_onto_a_full_disk(const std::filesystem::path& source,
                                    const std::filesystem::path& target) {
  // Built inside the child: a forked process has only the thread that called fork, so an engine
  // made before would be without any threads of its own.
  AudioEngine engine;
  std::optional<ExportFinished> finished;
  bool imported = false;
  // One deadline for import and export together.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls the engine and sorts its updates into the two variables until done() holds. It ends
  // quietly when time runs out, so what follows must check the variables. It makes no assertions,
  // because the outcome leaves the child as text.
  const auto update_until = [&](auto done) {
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      for (auto& update : engine.update()) {
        if (auto* f = std::get_if<ExportFinished>(&update)) {
          finished = *f;
        } else if (std::holds_alternative<BufferCompleted>(update)) {
          imported = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  engine.create_buffer_from_file(source);
  // The clip below takes its samples from the imported buffer, so the import has to be complete
  // first.
  update_until([&] { return imported; });
  auto context = engine.create_audio_io_context(rate, 256, 2, 2, nullptr);
  ProjectSequence project(1);
  project.track(0).add_clip(
      PlaybackClip{engine.get_lpcm_data(AudioBufferId(source)), 0.0, 0.0, 4.0, 0.0, 0.0});
  engine.reset_playback_sequence(PlaybackSequence::from(std::move(project)));
  std::vector<AudioFrame> input(256), output(256);
  context->process(input, output);
  engine.export_to_file(target, false, 2, rate, 256, std::nullopt, {});
  update_until([&] { return finished.has_value(); });
  if (!finished) {
    return "not finished";
  }
  // Keeps the path next to the error, so the parent can see that a failed export still names its
  // file.
  return "finished: " + finished->path + ": " + finished->error.value_or("no error");
}

TEST(ExportOnAFullDisk, EndsAsFailedWithTheWriteErrorAndKeepsThePartialFile) {
  TemporaryFolder folder("export-full-disk");
  const auto source = folder / "long.wav";
  // Made before the limit applies: 4.5 s of 16-bit stereo take about 864 kB, which the child could
  // not write.
  ASSERT_TRUE(run_command("sox -r 48000 -c 2 -n -b 16 '" + source.string() +
                          "' synth 4.5 sine 440 gain -6"));
  const auto target = folder / "out.wav";
  // Four seconds need 192000 × 4 = 768000 bytes and the limit is 65536, so the write fails
  // partway, after some sound has reached the file.
  const std::optional<std::string> report = halvory::testing::run_with_file_size_limit(
      64 * 1024, [&] { return export_onto_a_full_disk(source, target); });
  // Growing a file past the limit raises SIGXFSZ, which by default ends the process. Getting a
  // report shows that the write came back as an ordinary error instead.
  ASSERT_TRUE(report.has_value()) << "the child did not end normally";
  EXPECT_EQ(*report,
            "finished: " + target.string() + ": failed to write the WAV file: File too large");
  EXPECT_LE(std::filesystem::file_size(target), 64u * 1024);
  // Samples can be read back only if the header is usable although the export broke off.
  EXPECT_GT(pcm16_of(target).size(), 0u);  // a valid file with what was written
}

// One clip of a sample-exact project: timeline and source positions in frames, fades in seconds.
struct ExactClip {
  // Index into exact_track_gains.
  std::size_t track;
  // Index into the test's list of source files.
  std::size_t source;
  // The end is inclusive: a clip without a fade-out still sounds at full gain on frame `end`.
  std::uint64_t start, end, source_start;
  double fade_in, fade_out;
};

// The fade gain of `clip` at timeline frame `frame`, worked out apart from the engine: silent
// outside the clip's frames, rising over the fade-in, falling to 0 at the end over the fade-out.
double fade_gain(const ExactClip& clip, std::uint64_t frame, std::uint32_t sample_rate) {
  if (frame < clip.start || frame > clip.end) {
    return 0.0;
  }
  // Each time is a single division of a frame number, so no error builds up as it would in a
  // running sum of quanta.
  const double x = static_cast<double>(frame) / sample_rate;
  const double start = static_cast<double>(clip.start) / sample_rate;
  const double end = static_cast<double>(clip.end) / sample_rate;
  // The lower of the two ramps wins. A fade-in of 0.01 s at 48 kHz spans 480 frames, so a clip
  // starting at frame 7 has gain 0 there, 0.5 at frame 247 and 1 from frame 487 on.
  double gain = 1.0;
  // Without a fade the division would be by zero, and 0 / 0 on the clip's first frame.
  if (clip.fade_in > 0.0) {
    gain = std::min(gain, (x - start) / clip.fade_in);
  }
  if (clip.fade_out > 0.0) {
    gain = std::min(gain, (end - x) / clip.fade_out);
  }
  return gain;
}

// The project's clips. 160032 and 416 are frames whose time a sum of 32 / rate per quantum falls
// short of (160032 at both rates, 416 at 44.1 kHz). Each clip's fades fit inside it.
const std::vector<ExactClip> exact_clips = {
    // track, source (0 noise, 1 tone), start, end, source start, fade-in, fade-out
    {0, 0, 0, 20000, 0, 0.0, 0.0},             // the first clip, at frame 0
    {0, 1, 160032, 170000, 30011, 0.0, 0.05},  // after 5001 quanta
    {1, 1, 7, 30000, 1000, 0.01, 0.02},        // inside the first quantum, fading in
    {1, 0, 160039, 175000, 5000, 0.0, 0.0},    // inside a quantum, after 5001
    {2, 0, 100, 50000, 0, 0.0, 0.0},           // on the muted track
    {3, 0, 416, 20000, 100000, 0.002, 0.0},    // the track's first clip, after 13 quanta
    {3, 1, 44101, 90000, 333, 0.0, 0.1},       // a second and a frame in
};
// Track gains as the program sets them: track 2 is muted, which it plays at gain 0.
constexpr std::array<float, 4> exact_track_gains = {0.5f, 0.8f, 0.0f, 0.3f};
// Multiplies with the track gain: a clip on track 1 sounds at 0.8 × 0.9 = 0.72 of its source.
constexpr float exact_master_gain = 0.9f;

TEST(SampleExactExport, WavEqualsTheMixOfItsSourcesFrameForFrame) {
  for (const std::uint32_t sample_rate : {44100u, 48000u}) {
    SCOPED_TRACE(sample_rate);
    TemporaryFolder folder("exact-export");
    // Noise is loud at every frame, so a clip's lost first frame shows; -R repeats the same noise.
    const std::array<std::filesystem::path, 2> sources = {folder / "noise.wav",
                                                          folder / "tone.wav"};
    const std::string sox = "sox -R -r " + std::to_string(sample_rate) + " -c 2 -n -b 16 '";
    // Four seconds are 176400 frames at 44.1 kHz, enough for the furthest source position in use,
    // 100000 + (20000 - 416) = 119584.
    ASSERT_TRUE(run_command(sox + sources[0].string() + "' synth 4 whitenoise gain -10"));
    ASSERT_TRUE(run_command(sox + sources[1].string() + "' synth 4 sine 300 sine 470 gain -8"));

    AudioEngine engine;
    std::optional<ExportFinished> finished;
    int completed = 0;
    // Each wait gets its own 60 s. The assertion inside returns only from the lambda and not from
    // the test, so the test checks the result again after each call.
    const auto update_until = [&](auto done) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done() && std::chrono::steady_clock::now() < deadline) {
        for (auto& update : engine.update()) {
          if (auto* f = std::get_if<ExportFinished>(&update)) {
            finished = *f;
          } else if (std::holds_alternative<BufferCompleted>(update)) {
            ++completed;
          }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_TRUE(done()) << "the engine did not report in time";
    };
    for (const auto& source : sources) {
      engine.create_buffer_from_file(source);
    }
    update_until([&] { return completed == 2; });
    ASSERT_EQ(completed, 2);
    auto context = engine.create_audio_io_context(sample_rate, 256, 2, 2, nullptr);
    ProjectSequence project(exact_track_gains.size());
    const double r = sample_rate;
    for (const ExactClip& clip : exact_clips) {
      // PlaybackClip takes seconds: the position in the source, then start and end on the
      // timeline, then the fades. Dividing whole frame numbers by the rate puts each edge on a
      // frame, where an error of one frame shows.
      project.track(clip.track)
          .add_clip(PlaybackClip{engine.get_lpcm_data(AudioBufferId(sources[clip.source])),
                                 static_cast<double>(clip.source_start) / r,
                                 static_cast<double>(clip.start) / r,
                                 static_cast<double>(clip.end) / r, clip.fade_in, clip.fade_out});
    }
    engine.reset_playback_sequence(PlaybackSequence::from(std::move(project)));
    for (std::size_t track = 0; track < exact_track_gains.size(); ++track) {
      engine.renderer()->output_at_index(track)->set_gain(exact_track_gains[track]);
    }
    engine.renderer()->master_output().set_gain(exact_master_gain);
    const auto path = folder / "mix.wav";
    engine.export_to_file(path, false, 2, sample_rate, 256, std::nullopt, {});
    update_until([&] { return finished.has_value(); });
    ASSERT_TRUE(finished.has_value());
    ASSERT_FALSE(finished->error.has_value()) << *finished->error;

    const std::array<std::vector<std::int16_t>, 2> source_samples = {pcm16_of(sources[0]),
                                                                     pcm16_of(sources[1])};
    const auto source_sample = [&](const ExactClip& clip, std::uint64_t frame, int side) {
      // Also called for frames outside the clip. Before its start the unsigned subtraction can
      // wrap to a huge index, which the bounds check turns into 0, and fade_gain gives 0 there in
      // any case. Inside, frame 420 of a clip with start 416 and source start 100000 reads source
      // frame 100004.
      const std::uint64_t at = frame - clip.start + clip.source_start;
      const auto& samples = source_samples[clip.source];
      return 2 * at + 1 < samples.size() ? samples[2 * at + side] / 32767.0 : 0.0;
    };
    // The sample each clip adds at `frame`, gains included.
    const auto contribution = [&](const ExactClip& clip, std::uint64_t frame, int side) {
      return exact_master_gain * exact_track_gains[clip.track] *
             fade_gain(clip, frame, sample_rate) * source_sample(clip, frame, side);
    };
    for (const ExactClip& clip : exact_clips) {
      // Clips that fade in begin at gain 0 and muted ones are never heard, so neither can show a
      // lost first frame. The others must begin well above the 2 LSB allowed below.
      if (clip.fade_in == 0.0 && exact_track_gains[clip.track] > 0.0f) {
        // Otherwise the comparison below could not tell a lost first frame.
        ASSERT_GT(std::abs(contribution(clip, clip.start, 0)) * 32767.0, 8.0) << clip.start;
      }
    }

    const auto mix = pcm16_of(path);
    // The last clip ends at frame 175000, and 5469 quanta of 32 frames make 175008.
    ASSERT_EQ(mix.size(), 2u * 175008);  // the first 32-frame boundary at or after the last end
    std::size_t wrong = 0;
    std::string first_wrong;
    for (std::uint64_t frame = 0; frame < 175008; ++frame) {
      for (int side = 0; side < 2; ++side) {
        double expected = 0.0;
        // Clips overlap, within a track as well as across tracks, so the expected sample is the
        // sum over all of them.
        for (const ExactClip& clip : exact_clips) {
          expected += contribution(clip, frame, side);
        }
        // A sum beyond the 16-bit range is expected to stop at its limits and not to wrap round.
        expected = std::clamp(expected * 32767.0, -32768.0, 32767.0);
        // Two LSB leave room for float arithmetic and rounding. The increment runs for each sample
        // that is off, so `wrong` counts them all while the message keeps the first 12.
        if (std::abs(mix[2 * frame + side] - expected) > 2.0 && ++wrong <= 12) {
          first_wrong += " " + std::to_string(frame) + (side == 0 ? "L" : "R") + ":" +
                         std::to_string(mix[2 * frame + side]) + "/" +
                         std::to_string(std::lround(expected));
        }
      }
    }
    EXPECT_EQ(wrong, 0u) << "off by more than 2 LSB (frame, got/expected):" << first_wrong;
  }
}

}  // namespace
}  // namespace orvo
