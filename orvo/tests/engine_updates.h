#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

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

}  // namespace orvo
