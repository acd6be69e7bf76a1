#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "orvo/buffer/decimated_sample.h"
#include "orvo/buffer/sample_arena.h"

namespace orvo {

inline constexpr std::uint64_t chunk_length = 16384;

// One stretch of de-interleaved samples (16384 frames when full) with the waveform summary of
// its first channel. Never edited while another thread may read it.
class LpcmDataChunk {
 public:
  // Needs at least one channel.
  explicit LpcmDataChunk(std::vector<std::vector<float>> channels);
  // Channels of equal length (at least one) and room for the summary
  // (DecimatedSamplesMipMap::entries_for), all in `arena`, which the chunk keeps alive.
  LpcmDataChunk(std::shared_ptr<SampleArena> arena, std::vector<std::span<float>> channels,
                std::span<DecimatedSample> summary_storage);
  // A copy holds its samples in its own memory, so that it can be edited apart from the arena.
  LpcmDataChunk(const LpcmDataChunk& other);
  LpcmDataChunk& operator=(const LpcmDataChunk& other);
  LpcmDataChunk(LpcmDataChunk&&) noexcept = default;
  LpcmDataChunk& operator=(LpcmDataChunk&&) noexcept = default;

  std::size_t channel_count() const { return channels_.size(); }
  std::size_t size() const { return channels_.front().size(); }
  // 0.0 for a channel or index that does not exist.
  float get(std::uint16_t channel, std::size_t index) const;
  // Ignores a channel or index that does not exist.
  void set(std::uint16_t channel, std::size_t index, float value);
  std::span<float> channel(std::size_t index) { return channels_[index]; }
  std::span<const float> channel(std::size_t index) const { return channels_[index]; }

  const DecimatedSamplesMipMap& left_channel_decimated_samples() const { return summary_; }
  // Rebuilds the summary after samples were changed in place.
  void generate_decimated_data() {
    summary_ = DecimatedSamplesMipMap(channels_.front(), summary_storage_);
  }

 private:
  std::shared_ptr<SampleArena> arena_;  // null when the samples are the chunk's own
  std::vector<std::vector<float>> owned_;
  std::vector<std::span<float>> channels_;
  std::span<DecimatedSample> summary_storage_;
  DecimatedSamplesMipMap summary_;
};

}  // namespace orvo
