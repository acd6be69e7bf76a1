// Times the pause search over a one-hour conversation of four stereo 48 kHz tracks held in
// memory as the engine holds decoded audio (5.5 GB of samples), and prints "seconds: N" on
// standard error for two threads (the target machine's cores) and "seconds_all_cores: N" for
// every core of this one. Each voice speaks in turn, so the pauses all four share are few.
// Used by bench/run.
// Usage: pauses_bench

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "orvo/pauses/pause_finder.h"

namespace {

using namespace orvo;

constexpr std::uint32_t rate = 48000;
constexpr std::uint64_t hour = 3600ull * rate;
constexpr std::size_t tracks = 4;

// Voice `index` speaks one chunk in four, in turn with the others, then all four fall silent
// for a while every minute or so.
bool speaks(std::size_t index, std::size_t chunk) {
  const std::size_t turn = chunk / 12 % 4;  // about 4 s each
  const bool gap = chunk % 200 >= 190;      // about 3.4 s that everyone is quiet
  return turn == index && !gap;
}

PauseTrack voice(DeferredCollector& collector, std::size_t index) {
  std::vector<float> tone(chunk_length), silence(chunk_length, 0.0f);
  for (std::size_t i = 0; i < chunk_length; ++i) {
    tone[i] = 0.2f * std::sin(static_cast<float>(i) * (0.031f + 0.002f * index));
  }
  auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(
      collector, collector, AudioBufferId("/bench/voice" + std::to_string(index) + ".wav"), 2, rate,
      hour);
  for (std::size_t c = 0; c < buffer->number_of_chunks(); ++c) {
    const std::vector<float>& samples = speaks(index, c) ? tone : silence;
    buffer->set(c, LpcmDataChunk({samples, samples}));
  }
  PauseTrack track;
  track.clips.push_back({buffer, 0.0, 0.0, 3600.0, 0.003, 0.003});
  return track;
}

double seconds_of(const std::vector<PauseTrack>& voices, unsigned threads, std::size_t& found) {
  const auto start = std::chrono::steady_clock::now();
  found = PauseFinder::find(voices, {-45, 1.0, rate}, threads).size();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  DeferredCollector collector;
  std::vector<PauseTrack> voices;
  for (std::size_t i = 0; i < tracks; ++i) {
    voices.push_back(voice(collector, i));
  }
  std::size_t found = 0;
  double best_two = 1e9, best_all = 1e9;
  for (int run = 0; run < 3; ++run) {
    best_two = std::min(best_two, seconds_of(voices, 2, found));
    best_all = std::min(best_all, seconds_of(voices, std::thread::hardware_concurrency(), found));
  }
  std::fprintf(stderr, "pauses: %zu\nseconds: %.3f\nseconds_all_cores: %.3f\n", found, best_two,
               best_all);
  return 0;
}
