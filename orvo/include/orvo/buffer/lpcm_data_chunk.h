#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "orvo/buffer/decimated_sample.h"

namespace orvo {

inline constexpr std::uint64_t chunk_length = 16384;

// One stretch of de-interleaved samples (16384 frames when full) with the waveform summary of
// its first channel. Never edited while another thread may read it.
class LpcmDataChunk {
 public:
  // Needs at least one channel.
  explicit LpcmDataChunk(std::vector<std::vector<float>> channels);

  std::size_t channel_count() const { return channels_.size(); }
  std::size_t size() const { return channels_.front().size(); }
  // 0.0 for a channel or index that does not exist.
  float get(std::uint16_t channel, std::size_t index) const;
  // Ignores a channel or index that does not exist.
  void set(std::uint16_t channel, std::size_t index, float value);
  std::vector<float>& channel(std::size_t index) { return channels_[index]; }
  const std::vector<float>& channel(std::size_t index) const { return channels_[index]; }

  const DecimatedSamplesMipMap& left_channel_decimated_samples() const { return summary_; }
  // Rebuilds the summary after samples were changed in place.
  void generate_decimated_data() { summary_ = DecimatedSamplesMipMap(channels_.front()); }

 private:
  std::vector<std::vector<float>> channels_;
  DecimatedSamplesMipMap summary_;
};

}  // namespace orvo
