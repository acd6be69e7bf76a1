#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "orvo/buffer/chunked_lpcm_buffer.h"
#include "orvo/realtime/deferred_shared.h"

namespace orvo {

// Every buffer of the open project, by id. Control thread only; the audio thread reaches buffers
// through the references that playback sequences hold.
class BufferRegistry {
 public:
  // Replaces any buffer under the same id; the old reference is released through its collector.
  void insert(DeferredShared<ChunkedLpcmBuffer> buffer);
  // A new reference to the buffer, or none.
  DeferredShared<ChunkedLpcmBuffer> get_lpcm_data(const AudioBufferId& id) const;
  // The buffer's waveform columns, or none for an unknown id.
  std::optional<std::vector<DecimatedSample>> get_decimated_data(const AudioBufferId& id,
                                                                 double start, double end,
                                                                 double pixels_per_second) const;
  void clear() { buffers_.clear(); }
  std::size_t size() const { return buffers_.size(); }

 private:
  std::unordered_map<AudioBufferId, DeferredShared<ChunkedLpcmBuffer>> buffers_;
};

}  // namespace orvo
