#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "orvo/playback/clip.h"

namespace orvo {

// One track as the search hears it: its clips (with their fades) and its output gain.
struct PauseTrack {
  std::vector<PlaybackClip> clips;
  double gain = 1.0;
};

struct PauseSearchSettings {
  double threshold_db = -45.0;  // dBFS of the window's RMS level
  double min_pause = 1.0;       // seconds
  // The timeline's frame rate, which pauses start and end on when the clips' files differ in
  // theirs; when they agree, pauses fall on the files' frames.
  std::uint32_t sample_rate = 48000;
};

struct FoundPause {
  double start = 0;   // seconds
  double length = 0;  // seconds
  friend bool operator==(const FoundPause&, const FoundPause&) = default;
};

// Finds the stretches where every given track stays below a level, from the decoded samples
// with the clips' fades and the tracks' gains applied. The level is the RMS of both channels
// over windows of 10 ms on the timeline's frames (RMS rather than peak, so that the level
// follows the voice's loudness rather than single samples). Sound that lasts less than 30 ms, a
// click or a tap, ends no pause; speech does. A pause is a run of quiet windows of at least the
// minimum length with sound before and after it (the silence before the first sound and after
// the last is not a pause), so it starts and ends on the windows' frames. A track without a clip
// at a time is silent there. The search runs on its own threads, several at once; the object is
// created, polled and destroyed on one thread, which also holds the buffers' references.
class PauseFinder {
 public:
  static constexpr double window_seconds = 0.010;
  static constexpr std::size_t shortest_sound_windows = 3;

  PauseFinder(std::vector<PauseTrack> tracks, PauseSearchSettings settings);
  // Cancels a search that still runs and waits for its threads.
  ~PauseFinder();
  PauseFinder(const PauseFinder&) = delete;
  PauseFinder& operator=(const PauseFinder&) = delete;

  void start();
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  // 0 .. 1 while it runs.
  double progress() const;
  bool is_finished() const { return finished_.load(std::memory_order_acquire); }
  bool was_cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
  // In time order; complete once is_finished() answers true (empty when cancelled).
  const std::vector<FoundPause>& pauses() const { return pauses_; }

  // The same search on the calling thread; for tests and benchmarks.
  static std::vector<FoundPause> find(const std::vector<PauseTrack>& tracks,
                                      const PauseSearchSettings& settings,
                                      unsigned thread_count = 0);

 private:
  void run(unsigned thread_count);

  std::vector<PauseTrack> tracks_;
  PauseSearchSettings settings_;
  std::vector<FoundPause> pauses_;
  std::atomic<std::size_t> done_{0};
  std::atomic<std::size_t> total_{0};
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace orvo
