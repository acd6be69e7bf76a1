// The device connection against a real JACK server with the dummy back end, wired to the engine
// the way the application start-up wires it.

#include "hosting/audio_connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "fixture_files.h"
#include "hosting/process_plugin.h"
#include "jack_server.h"
#include "orvo.h"

namespace vorrand::vexal {
namespace {

// The audio callbacks write these values and the test thread reads them, hence the atomics.
// Channel counts start at -1 so that a device with no channels can be told from one that hasn't
// started.
struct Observed {
  std::atomic<double> sample_rate{0};
  std::atomic<int> block_size{0};
  std::atomic<int> inputs{-1};
  std::atomic<int> outputs{-1};
  std::atomic<int> blocks{0};
  std::atomic<bool> on_another_thread{false};
  std::atomic<bool> stopped{false};
  // Allocations and frees on the device thread since its first block, around the engine's call
  // as well as inside it.
  std::atomic<std::size_t> heap_operations{0};
};

// Builds the device callbacks in the order start, block, stop and error; the first three forward
// to the engine and note what they saw, the last drops its text. The lambdas hold the engine
// pointer and a reference to observed, so both must outlive the connection.
AudioCallback engine_callback(OrvoAudioEngine* engine, Observed& observed) {
  // Taken here because get_id() inside the block callback would name the device thread instead.
  const auto test_thread = std::this_thread::get_id();
  return AudioCallback(
      [engine, &observed](double rate, int block, int inputs, int outputs, int, int) {
        observed.sample_rate = rate;
        observed.block_size = block;
        observed.inputs = inputs;
        observed.outputs = outputs;
        orvo_audio_engine_prepare_audio_io(engine, static_cast<uint32_t>(block),
                                           static_cast<uint32_t>(inputs),
                                           static_cast<uint32_t>(outputs), process_plugin, rate);
      },
      [engine, &observed, test_thread](const float* const* in, int in_count, float* const* out,
                                       int out_count, int samples) {
        // A thread_local static is built at a thread's first block and lives on between blocks,
        // whereas a plain local would miss the heap use outside this callback.
        static thread_local halvory::testing::AllocationCounter whole_thread;
        orvo_audio_engine_process_audio_io(engine, in, static_cast<uint64_t>(in_count), out,
                                           static_cast<uint64_t>(out_count),
                                           static_cast<uint64_t>(samples));
        observed.heap_operations = whole_thread.allocations() + whole_thread.frees();
        observed.on_another_thread = std::this_thread::get_id() != test_thread;
        // Raised last, so a test that sees the new count also sees the values stored for that
        // block.
        ++observed.blocks;
      },
      [engine, &observed] {
        orvo_audio_engine_stop_audio_io(engine);
        observed.stopped = true;
      },
      [](const std::string&) {});
}

TEST(AudioConnection, RunsTheEngineOnARealJackServer) {
  halvory::testing::JackServer server(44100, 256);
  ASSERT_TRUE(server.running()) << "jackd with the dummy back end did not start";
  OrvoAudioEngine* engine = orvo_audio_engine_create();
  Observed observed;
  {
    // The capture surrounds the constructor because the device starts inside it; the values
    // checked below must already be there when it returns.
    testing::internal::CaptureStdout();
    AudioConnection connection(engine_callback(engine, observed));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[INFO] audio device will start: "), std::string::npos) << printed;
    EXPECT_EQ(observed.sample_rate, 44100.0);
    EXPECT_EQ(observed.block_size, 256);
    EXPECT_EQ(observed.inputs, 2);
    EXPECT_EQ(observed.outputs, 2);
    EXPECT_EQ(orvo_audio_engine_get_sample_rate(engine), 44100u);
    EXPECT_EQ(orvo_audio_engine_get_buffer_size(engine), 256u);

    // Twenty blocks of 256 frames at 44100 Hz last about 116 ms; the ten seconds merely keep a
    // silent device from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (observed.blocks < 20 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(observed.blocks, 20);
    EXPECT_TRUE(observed.on_another_thread);
    EXPECT_FALSE(connection.GetOutputDevices().empty());

    testing::internal::CaptureStdout();
    connection.Stop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO] audio device stopped\n");
    EXPECT_TRUE(observed.stopped);
  }
  // Released after the connection's scope has ended, since the callbacks still hold the raw engine
  // pointer until then.
  orvo_audio_engine_release(engine);
}

TEST(AudioConnection, TheTestSoundNeitherAllocatesNorFreesOnTheDeviceThread) {
  halvory::testing::JackServer server(44100, 256);
  ASSERT_TRUE(server.running()) << "jackd with the dummy back end did not start";
  OrvoAudioEngine* engine = orvo_audio_engine_create();
  Observed observed;
  {
    AudioConnection connection(engine_callback(engine, observed));
    // Waits for `count` blocks beyond those already seen, and answers false when the deadline
    // comes first.
    const auto wait_for_blocks = [&observed](int count) {
      const int target = observed.blocks + count;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (observed.blocks < target && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return observed.blocks >= target;
    };
    // Lets the allocations of the start-up pass, so that the figure taken next is a steady
    // baseline.
    ASSERT_TRUE(wait_for_blocks(20));
    const std::size_t before = observed.heap_operations;
    connection.PlayTestSound();
    // 2 * 44100 / 256 is 344 in whole numbers, which is about two seconds of audio and so covers
    // the tone as well as the silence after it.
    ASSERT_TRUE(wait_for_blocks(2 * 44100 / 256));  // the one-second tone and its end
    EXPECT_EQ(observed.heap_operations, before);
    connection.Stop();
  }
  orvo_audio_engine_release(engine);
}

// The engine's updates as (type, a text or flag, b text) lines, for the kinds this file checks.
std::vector<std::string> take_updates(OrvoAudioEngine* engine) {
  std::vector<std::string> lines;
  // The list and each update copied from it are released separately. The text is copied into
  // `lines` first, because it belongs to the update.
  OrvoAudioEngineUpdates* list = orvo_audio_engine_update(engine);
  for (uint64_t i = 0; i < orvo_audio_engine_updates_get_size(list); ++i) {
    OrvoAudioEngineUpdate* update = orvo_audio_engine_update_copy_at_index(list, i);
    if (update->type == 1) {
      // The flag becomes a digit: "recording 1 <path>" for a start and "recording 0 <path>" for an
      // end.
      lines.push_back("recording " + std::to_string(update->a.flag) + " " + update->b.text);
    } else if (update->type == 3) {
      lines.push_back(std::string("buffer updated ") + update->a.text);
    } else if (update->type == 11) {
      lines.push_back(std::string("recording failed ") + update->a.text);
    }
    orvo_audio_engine_update_release(update);
  }
  orvo_audio_engine_updates_release(list);
  return lines;
}

// Stops and restarts the device in the middle of a take, then expects one end of recording, no
// failure, and a finished file that the engine has read back.
TEST(AudioConnection, ADeviceRestartDuringARecordingFinishesTheTakeAsAStopWould) {
  halvory::testing::JackServer server(44100, 256);
  ASSERT_TRUE(server.running()) << "jackd with the dummy back end did not start";
  halvory::testing::TemporaryFolder folder("restart-recording");
  const std::string path = (folder / "take.wav").string();
  OrvoAudioEngine* engine = orvo_audio_engine_create();
  Observed observed;
  std::vector<std::string> updates;
  // Gathers updates until the condition holds or 20 seconds have passed. The condition is
  // evaluated once more at the end, so updates taken in the last round still count.
  const auto update_until = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      for (auto& line : take_updates(engine)) {
        updates.push_back(std::move(line));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  {
    AudioConnection connection(engine_callback(engine, observed));
    ASSERT_TRUE(orvo_audio_engine_start_recording(engine, 0, path.c_str()));
    const int started_at = observed.blocks;
    // More than 40 blocks, about 0.23 seconds of audio, so that there is something to drain into
    // the file before the stop.
    ASSERT_TRUE(update_until([&] { return observed.blocks > started_at + 40; }));

    connection.Stop();
    // Read between stop and restart, so that blocks from the restarted device can't raise the
    // upper bound used below.
    const double recorded_seconds = orvo_audio_engine_get_playhead_position(engine);
    // Selecting the devices already in use starts the same ones again.
    connection.SetInputOutputDevices(connection.GetSelectedInputDevice(),
                                     connection.GetSelectedOutputDevice());
    const int restarted_at = observed.blocks;
    EXPECT_TRUE(update_until([&] {
      // Both must hold: the device delivers blocks again, and the finished take has come back from
      // the file.
      return observed.blocks > restarted_at + 10 &&
             std::find(updates.begin(), updates.end(), "buffer updated " + path) != updates.end();
    })) << "the take was not read back";
    EXPECT_FALSE(orvo_audio_engine_is_recording(engine));
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.front(), "recording 1 " + path);
    EXPECT_EQ(std::count(updates.begin(), updates.end(), "recording 0 " + path), 1);
    EXPECT_EQ(std::count(updates.begin(), updates.end(), "recording failed " + path), 0);

    // The file is a closed WAV file holding what was drained before the restart: at most what
    // the device delivered, and at least the blocks the first updates took.
    const std::size_t frames = halvory::testing::pcm16_of(folder / "take.wav").size() / 2;
    EXPECT_GT(frames, 0u);
    // Adding 0.5 rounds the product to the nearest frame; truncation alone could lose one to
    // floating-point error.
    EXPECT_LE(frames, static_cast<std::size_t>(recorded_seconds * 44100 + 0.5));
    connection.Stop();
  }
  orvo_audio_engine_release(engine);
}

}  // namespace
}  // namespace vorrand::vexal
