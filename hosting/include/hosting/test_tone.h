#pragma once

#include <atomic>
#include <cstdint>

namespace vorrand::vexal {

// The preferences' test sound: one second of a 440 Hz sine at half scale, faded in over its
// first tenth and out over its last quarter. It is computed sample by sample in the device
// callback, so the audio thread neither allocates nor frees for it.
class TestTone {
 public:
  // Device thread, before blocks arrive: the rate the tone is computed for.
  void Prepare(double sample_rate) { sample_rate_.store(sample_rate); }
  // UI thread. Starts the tone from its beginning; nothing before Prepare.
  void Play();
  // Audio thread; real-time safe. Adds the tone's next `samples` samples to every channel.
  void AddTo(float* const* outputs, int output_count, int samples);

 private:
  std::atomic<double> sample_rate_{0.0};
  // Samples played so far; the tone's length (one second) or more when silent.
  std::atomic<std::int64_t> position_{INT64_MAX};
};

}  // namespace vorrand::vexal
