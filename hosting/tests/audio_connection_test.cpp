// The device connection against a real JACK server with the dummy back end, wired to the engine
// the way the application start-up wires it.

#include "hosting/audio_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "hosting/process_plugin.h"
#include "jack_server.h"
#include "orvo.h"

namespace vorrand::vexal {
namespace {

struct Observed {
  std::atomic<double> sample_rate{0};
  std::atomic<int> block_size{0};
  std::atomic<int> inputs{-1};
  std::atomic<int> outputs{-1};
  std::atomic<int> blocks{0};
  std::atomic<bool> on_another_thread{false};
  std::atomic<bool> stopped{false};
};

AudioCallback engine_callback(OrvoAudioEngine* engine, Observed& observed) {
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
        orvo_audio_engine_process_audio_io(engine, in, static_cast<uint64_t>(in_count), out,
                                           static_cast<uint64_t>(out_count),
                                           static_cast<uint64_t>(samples));
        observed.on_another_thread = std::this_thread::get_id() != test_thread;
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
  orvo_audio_engine_release(engine);
}

}  // namespace
}  // namespace vorrand::vexal
