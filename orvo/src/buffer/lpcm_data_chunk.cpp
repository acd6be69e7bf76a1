#include "orvo/buffer/lpcm_data_chunk.h"

#include <cassert>

namespace orvo {

LpcmDataChunk::LpcmDataChunk(std::vector<std::vector<float>> channels)
    : channels_(std::move(channels)) {
  assert(!channels_.empty());
  generate_decimated_data();
}

float LpcmDataChunk::get(std::uint16_t channel, std::size_t index) const {
  if (channel >= channels_.size() || index >= channels_[channel].size()) {
    return 0.0f;
  }
  return channels_[channel][index];
}

void LpcmDataChunk::set(std::uint16_t channel, std::size_t index, float value) {
  if (channel < channels_.size() && index < channels_[channel].size()) {
    channels_[channel][index] = value;
  }
}

}  // namespace orvo
