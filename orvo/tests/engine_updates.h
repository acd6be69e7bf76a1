#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixture_files.h"
#include "orvo/engine/audio_engine.h"

namespace orvo {

// The engine's updates, fetched until `match` holds for one of them or `within` has passed (a
// test failure); answers every update seen.
template <typename Match>
std::vector<AudioEngineUpdate> wait_for_update(
    AudioEngine& engine, Match match, std::chrono::seconds within = std::chrono::seconds(60)) {
  std::vector<AudioEngineUpdate> seen;
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    for (auto& update : engine.update()) {
      seen.push_back(std::move(update));
      if (match(seen.back())) {
        return seen;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the engine did not report in time";
  return seen;
}

// Hands the engine a sequence of `clip` alone on track 0 and lets the audio thread take it.
inline void play_only(AudioEngine& engine, AudioThreadContext& context, PlaybackClip clip) {
  ProjectSequence project(1);
  project.track(0).add_clip(std::move(clip));
  engine.reset_playback_sequence(PlaybackSequence::from(std::move(project)));
  std::vector<AudioFrame> input(256), output(256);
  context.process(input, output);
}

// An engine holding one file that sox makes, with an audio thread context at 48 kHz, for tests
// that play and export it.
class EngineWithSourceTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t source_rate = 48000;

  explicit EngineWithSourceTest(const char* folder_name) : folder(folder_name) {}

  // Makes `name`, stereo 16-bit at 48 kHz from sox's `synth` arguments, reads it whole into the
  // engine and prepares the audio thread, with `plugins` processing the plugins.
  void LoadSource(const std::string& name, const std::string& synth,
                  PluginProcessFunction plugins = nullptr) {
    source = folder / name;
    ASSERT_TRUE(halvory::testing::run_command("sox -r 48000 -c 2 -n -b 16 '" + source.string() +
                                              "' synth " + synth));
    engine.create_buffer_from_file(source);
    wait_for([](const AudioEngineUpdate& u) {
      return std::holds_alternative<engine_update::BufferCompleted>(u);
    });
    context = engine.create_audio_io_context(source_rate, 256, 2, 2, plugins);
  }

  // A project of one clip of the source from time 0 to `end` seconds.
  void play_clip_until(double end) {
    play_only(engine, *context,
              PlaybackClip{engine.get_lpcm_data(AudioBufferId(source)), 0.0, 0.0, end, 0.0, 0.0});
  }

  template <typename Match>
  std::vector<AudioEngineUpdate> wait_for(Match match) {
    return wait_for_update(engine, match);
  }

  halvory::testing::TemporaryFolder folder;
  std::filesystem::path source;
  AudioEngine engine;
  std::unique_ptr<AudioThreadContext> context;
};

}  // namespace orvo
