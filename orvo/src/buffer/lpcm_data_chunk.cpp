/*
 * Keeps one chunk's samples per channel together with their min/max summary. Access goes through
 * spans that point either into the chunk's own vectors or into an arena, which the chunk keeps
 * alive by sharing it. Both constructors need at least one channel and build the summary at once.
 */
#include "orvo/buffer/lpcm_data_chunk.h"

#include <cassert>

namespace orvo {

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<float>> channels)
    : owned_(std::move(channels)) {
  assert(!owned_.empty());
  channels_.assign(owned_.begin(), owned_.end());
  generate_decimated_data();
}

LpcmDataChunk::LpcmDataChunk(std::shared_ptr<SampleArena> arena,
                             std::vector<std::span<float>> channels,
                             std::span<DecimatedSample> summary_storage)
    : arena_(std::move(arena)), channels_(std::move(channels)), summary_storage_(summary_storage) {
  assert(!channels_.empty());
  generate_decimated_data();
}

LpcmDataChunk::LpcmDataChunk(const LpcmDataChunk& other) {
  *this = other;
}

LpcmDataChunk& LpcmDataChunk::operator=(const LpcmDataChunk& other) {
  if (this == &other) {
    return *this;
  }
  std::vector<std::vector<float>> owned;
  for (const auto channel : other.channels_) {
    owned.emplace_back(channel.begin(), channel.end());
  }
  // The copy leaves any arena: its spans are rebuilt over its own vectors, and the summary storage
  // is cleared so that nothing points into memory it no longer holds.
  owned_ = std::move(owned);
  channels_.assign(owned_.begin(), owned_.end());
  arena_.reset();
  summary_storage_ = {};
  summary_ = other.summary_;
  return *this;
}

float LpcmDataChunk::get(std::uint16_t channel, std::size_t index) const {
  if (channel >= channels_.size() || index >= channels_[channel].size()) {
    return 0.0f;
  }
  return channels_[channel][index];
}

// Out-of-range writes are ignored. The summary stays as it was until generate_decimated_data runs.
void LpcmDataChunk::set(std::uint16_t channel, std::size_t index, float value) {
  if (channel < channels_.size() && index < channels_[channel].size()) {
    channels_[channel][index] = value;
  }
}

}  // namespace orvo
