// Recording through the renderer: the input goes through the ring into a 16-bit WAV file and the
// live waveform, and comes back as a buffer once the recording stops.

#include "orvo/recording/recording_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "fixture_files.h"
#include "orvo/engine/audio_engine.h"

namespace orvo {
namespace {

using halvory::testing::pcm16_of;
using halvory::testing::run_command;
using halvory::testing::TemporaryFolder;

constexpr std::uint32_t rate = 48000;
constexpr std::uint32_t block = 480;

float test_signal(std::size_t frame, int channel) {
  const float left = static_cast<float>(static_cast<int>(frame % 200) - 100) / 100.0f;
  return channel == 0 ? left : 0.5f * left;
}

// The 16-bit samples of a WAV file, as sox reads them out.

class RecordingTest : public ::testing::Test {
 protected:
  // Renders `frames` frames of the test signal in device blocks, draining the ring on the way.
  void record(AudioThreadContext& context, std::size_t frames) {
    std::vector<AudioFrame> input(block), output(block);
    for (std::size_t done = 0; done < frames; done += block) {
      for (std::size_t i = 0; i < block; ++i) {
        input[i] = {test_signal(done + i, 0), test_signal(done + i, 1)};
      }
      context.process(input, output);
      engine.update();
    }
  }

  // The read-back of a stopped recording starts once its file is closed.
  void wait_for_read_back() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& update : engine.update()) {
        if (std::holds_alternative<engine_update::BufferUpdated>(update) ||
            std::holds_alternative<engine_update::ImportFailed>(update)) {
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the recording was not read back";
  }

  TemporaryFolder folder{"recording"};
  AudioEngine engine;
};

TEST(RecordingConversion, FullScaleAndBeyondClampAndTruncate) {
  EXPECT_EQ(to_pcm16(1.0f), 32767);
  EXPECT_EQ(to_pcm16(-1.0f), -32767);
  EXPECT_EQ(to_pcm16(1.5f), 32767);
  EXPECT_EQ(to_pcm16(-1.5f), -32768);
  EXPECT_EQ(to_pcm16(0.99999f), 32766);
  EXPECT_EQ(to_pcm16(-0.00002f), 0);
  EXPECT_EQ(to_pcm16(std::nanf("")), 0);
  EXPECT_EQ(to_pcm16(-std::nanf("")), 0);
}

TEST_F(RecordingTest, TheFileHoldsTheInputAndComesBackAsABuffer) {
  auto context = engine.create_audio_io_context(rate, block, 2, 2, nullptr);
  const auto path = folder / "new" / "folders" / "take.wav";
  ASSERT_TRUE(engine.start_recording(3, path));
  EXPECT_TRUE(engine.is_recording());
  constexpr std::size_t frames = 20160;  // 42 blocks: more than one chunk
  record(*context, frames);
  EXPECT_NEAR(engine.playhead_position(), frames / static_cast<double>(rate), 1e-9);
  engine.stop_recording();
  auto updates = engine.update();
  const auto stopped = std::find_if(updates.begin(), updates.end(), [](const auto& u) {
    return std::holds_alternative<engine_update::RecordingStateChanged>(u);
  });
  ASSERT_NE(stopped, updates.end());
  const auto& state = std::get<engine_update::RecordingStateChanged>(*stopped);
  EXPECT_FALSE(state.is_recording);
  EXPECT_EQ(state.path, path.string());

  // The read-back buffer fills quietly: chunks and BufferUpdated, no BufferCompleted.
  const auto buffer = engine.get_lpcm_data(AudioBufferId(path));
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->len(), frames);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::size_t chunk_updates = 0;
  while (chunk_updates < 2 && std::chrono::steady_clock::now() < deadline) {
    for (const auto& update : updates) {
      chunk_updates += std::holds_alternative<engine_update::BufferUpdated>(update);
      EXPECT_FALSE(std::holds_alternative<engine_update::BufferCompleted>(update));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    updates = engine.update();
  }
  ASSERT_EQ(chunk_updates, 2u);  // the writer closed the file before it was read back
  // Plain WAV, with room kept for the 64-bit sizes a take past 4 GiB needs.
  EXPECT_EQ(halvory::testing::riff_layout(path), "RIFF WAVE JUNK fmt  fact data");
  const auto pcm = pcm16_of(path);
  ASSERT_EQ(pcm.size(), 2 * frames);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    ASSERT_EQ(pcm[2 * frame], to_pcm16(test_signal(frame, 0))) << frame;
    ASSERT_EQ(pcm[2 * frame + 1], to_pcm16(test_signal(frame, 1))) << frame;
  }

  for (std::size_t frame = 0; frame < frames; frame += 7) {
    ASSERT_EQ(buffer->get_sample(0, frame), pcm[2 * frame] / 32767.0f) << frame;
    ASSERT_EQ(buffer->get_sample(1, frame), pcm[2 * frame + 1] / 32767.0f) << frame;
  }
}

TEST_F(RecordingTest, EachUpdateTakesAFifthOfASecondIntoTheLiveWaveform) {
  auto context = engine.create_audio_io_context(rate, block, 1, 2, nullptr);  // a mono device
  const auto path = folder / "live.wav";
  ASSERT_TRUE(engine.start_recording(0, path));
  std::vector<AudioFrame> input(block, AudioFrame{0.25f, 0.0f}), output(block);
  for (std::uint32_t done = 0; done < rate; done += block) {  // one second, nothing drained
    context->process(input, output);
  }
  engine.update();  // 9600 frames: four buckets of 2000 and 1600 waiting
  const auto buckets = engine.get_decimated_data(AudioBufferId(path), 0.0, 10.0, 24.0);
  ASSERT_TRUE(buckets.has_value());
  ASSERT_EQ(buckets->size(), 4u);
  EXPECT_EQ((*buckets)[0], (DecimatedSample{0.25f, 0.25f}));
  const auto zoomed = engine.get_decimated_data(AudioBufferId(path), 0.0, 0.1, 100.0);
  EXPECT_EQ(zoomed->size(), 11u);  // x = 0, 0.01, … 0.1
  engine.stop_recording();
  wait_for_read_back();
  // One channel, with the frames the ring still held at the stop.
  EXPECT_EQ(pcm16_of(path).size(), static_cast<std::size_t>(rate));
}

TEST_F(RecordingTest, ARecordingNeedsInputsAndASecondStartClosesTheFirstFile) {
  EXPECT_FALSE(engine.start_recording(0, folder / "x.wav"));  // no device yet
  auto without_inputs = engine.create_audio_io_context(rate, block, 0, 2, nullptr);
  EXPECT_FALSE(engine.start_recording(0, folder / "x.wav"));
  engine.update();

  auto context = engine.create_audio_io_context(rate, block, 4, 2, nullptr);
  ASSERT_TRUE(engine.start_recording(0, folder / "first.wav"));
  record(*context, block);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(engine.start_recording(0, folder / "second.wav"));
  record(*context, block);
  engine.stop_recording();
  engine.update();
  context.reset();
  without_inputs.reset();
  auto restarted = engine.create_audio_io_context(rate, block, 2, 2, nullptr);  // ends the writer
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("[WARN] another encoder is active, finalizing it now in order to create "
                         "a new one"),
            std::string::npos);
  EXPECT_EQ(pcm16_of(folder / "first.wav").size(), 2u * block);  // four inputs: two channels kept
  EXPECT_EQ(pcm16_of(folder / "second.wav").size(), 2u * block);
}

TEST_F(RecordingTest, AFileThatCannotBeCreatedRefusesTheStartWithALogLine) {
  auto context = engine.create_audio_io_context(rate, block, 2, 2, nullptr);
  std::ofstream(folder / "plain_file") << "not a folder";
  const struct {
    std::filesystem::path path;
    std::string logged;
  } cases[] = {
      {"", "[ERROR] failed to start recording: unable to get parent dir of ''"},
      {folder / "plain_file" / "take.wav", "[ERROR] failed to start recording: "},
      {folder / "no_name" / "", "[ERROR] failed to start recording: unable to get parent dir"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine.start_recording(0, c.path)) << c.path;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find(c.logged), std::string::npos) << printed;
    EXPECT_FALSE(engine.is_recording());
    for (const auto& update : engine.update()) {
      EXPECT_FALSE(std::holds_alternative<engine_update::RecordingStateChanged>(update));
    }
  }
}

// Runs in a child whose files cannot grow past 64 KiB: records until the writer fails and the
// take is read back, and reports what the engine said, one fact per line.
std::string record_onto_a_full_disk(const std::filesystem::path& path) {
  AudioEngine engine;
  auto context = engine.create_audio_io_context(rate, block, 2, 2, nullptr);
  if (!engine.start_recording(0, path)) {
    return "start refused";
  }
  std::ostringstream report;
  std::vector<AudioFrame> input(block, AudioFrame{0.5f, -0.5f}), output(block);
  bool failed = false;
  bool read_back = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!read_back && std::chrono::steady_clock::now() < deadline) {
    if (!failed) {
      context->process(input, output);
    }
    for (const auto& update : engine.update()) {
      if (const auto* f = std::get_if<engine_update::RecordingFailed>(&update)) {
        failed = true;
        report << "failed: " << f->path << ": " << f->error << "\n";
      } else if (const auto* r = std::get_if<engine_update::RecordingStateChanged>(&update)) {
        report << "recording " << r->is_recording << ": " << r->path << "\n";
      } else if (std::holds_alternative<engine_update::BufferUpdated>(update)) {
        read_back = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  report << "still recording: " << engine.is_recording() << "\n";
  if (const auto buffer = engine.get_lpcm_data(AudioBufferId(path))) {
    report << "buffer frames: " << buffer->len() << "\n";
  }
  return report.str();
}

TEST(RecordingOnAFullDisk, StopsTheTakeKeepsAValidFileAndSaysSo) {
  TemporaryFolder folder("full-disk");
  const auto path = folder / "take.wav";
  const std::optional<std::string> report = halvory::testing::run_with_file_size_limit(
      64 * 1024, [&path] { return record_onto_a_full_disk(path); });
  ASSERT_TRUE(report.has_value()) << "the child did not end normally";
  EXPECT_NE(report->find("recording 1: " + path.string() + "\n"), std::string::npos) << *report;
  EXPECT_NE(report->find("failed: " + path.string() + ": File too large\n"), std::string::npos)
      << *report;
  EXPECT_NE(report->find("recording 0: " + path.string() + "\n"), std::string::npos) << *report;
  EXPECT_NE(report->find("still recording: 0\n"), std::string::npos) << *report;
  // What reached the disk is a valid file that sox reads, and the read-back buffer matches it.
  const std::vector<std::int16_t> pcm = pcm16_of(path);
  ASSERT_GT(pcm.size(), 0u);
  EXPECT_LE(std::filesystem::file_size(path), 64u * 1024);
  EXPECT_EQ(pcm.front(), to_pcm16(0.5f));
  EXPECT_NE(report->find("buffer frames: " + std::to_string(pcm.size() / 2) + "\n"),
            std::string::npos)
      << *report;
}
}  // namespace
}  // namespace orvo
