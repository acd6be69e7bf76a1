#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "orvo/buffer/audio_region.h"
#include "orvo/buffer/decimated_sample.h"

namespace orvo {

// The live waveform of a recording in progress: one min/max pair per 1/24 second of the left
// channel. Control thread only.
class RecordingAudioDecimator {
 public:
  explicit RecordingAudioDecimator(std::uint32_t sample_rate);

  std::uint64_t bucket_size() const { return bucket_size_; }
  // Folds frames in; a partial bucket waits for the next frames.
  void process(std::span<const AudioFrame> frames);
  // Columns of `pixels_per_second` over [start, end] seconds, interpolated between buckets.
  std::vector<DecimatedSample> get_decimated_samples(double start, double end,
                                                     double pixels_per_second) const;

 private:
  std::uint64_t bucket_size_;
  std::vector<float> pending_;
  std::vector<DecimatedSample> buckets_;
  std::uint32_t sample_rate_;
};

}  // namespace orvo
