/*
 * Stores audio buffers by id and answers lookups with a shared handle or with min/max columns for
 * drawing. An unknown id gives an empty handle or nullopt, so callers must check before use.
 */
#include "orvo/buffer/buffer_registry.h"

namespace orvo {

void BufferRegistry::insert(DeferredShared<ChunkedLpcmBuffer> buffer) {
  // The id is copied out before the handle is moved away; a buffer with the same id is replaced.
  const AudioBufferId id = buffer->id();
  buffers_.insert_or_assign(id, std::move(buffer));
}

DeferredShared<ChunkedLpcmBuffer> BufferRegistry::get_lpcm_data(const AudioBufferId& id) const {
  auto it = buffers_.find(id);
  return it == buffers_.end() ? DeferredShared<ChunkedLpcmBuffer>() : it->second;
}

std::optional<std::vector<DecimatedSample>> BufferRegistry::get_decimated_data(
    const AudioBufferId& id, double start, double end, double pixels_per_second) const {
  auto it = buffers_.find(id);
  if (it == buffers_.end()) {
    return std::nullopt;
  }
  return it->second->get_decimated_data_for_region(start, end, pixels_per_second);
}

}  // namespace orvo
