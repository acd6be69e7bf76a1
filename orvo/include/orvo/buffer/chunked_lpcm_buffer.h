#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <utility>
#include <vector>

#include "orvo/buffer/audio_buffer_id.h"
#include "orvo/buffer/audio_region.h"
#include "orvo/buffer/decimated_sample.h"
#include "orvo/buffer/lpcm_data_chunk.h"
#include "orvo/realtime/deferred_cell.h"

namespace orvo {

// A fixed-length buffer of float samples held in chunks of 16384 frames that arrive one by one;
// a chunk that has not arrived reads as silence. Reads are lock-free on any thread (the audio
// thread included); writes happen on the control thread and replace chunks whole.
class ChunkedLpcmBuffer {
 public:
  // All ceil(length ÷ 16384) chunks start empty. Control thread.
  ChunkedLpcmBuffer(DeferredCollector& collector, AudioBufferId id, std::uint16_t channel_count,
                    std::uint32_t sample_rate, std::uint64_t length);

  const AudioBufferId& id() const { return id_; }
  std::uint32_t sample_rate() const { return sample_rate_; }
  std::uint64_t len() const { return length_; }
  std::uint16_t channel_count() const { return channel_count_; }
  std::size_t number_of_chunks() const { return chunks_.size(); }
  double duration_in_seconds() const;

  // Any thread. 0.0 past the end or in a chunk that has not arrived.
  float get_sample(std::uint16_t channel, std::uint64_t frame) const;
  // Any thread, allocation-free. destination[i] = get_sample(channel, first + i), taking one
  // reference per chunk touched rather than one per sample.
  void get_region(std::uint16_t channel, std::uint64_t first, std::span<float> destination) const;
  bool has_data(std::size_t chunk_index) const;
  // Any thread. Whether every chunk has arrived.
  bool is_complete() const;

  // Control thread. Chunk indices must be below number_of_chunks(). Replaced chunks are released
  // through the collector given at construction.
  void set(std::size_t chunk_index, LpcmDataChunk chunk);
  void drop(std::size_t chunk_index);
  // Writes `samples` into one channel from frame `first`, growing the buffer as needed; answers
  // the chunk indices written, whose summaries the caller rebuilds afterwards.
  std::vector<std::size_t> fill_channel(std::uint16_t channel, std::uint64_t first,
                                        std::span<const float> samples);
  void generate_decimated_data(std::size_t chunk_index);

  // Any thread. (min, max) of channel 0 over frames [start, end).
  DecimatedSample get_min_max_for_region(std::uint64_t start, std::uint64_t end) const;
  // Control thread. One column per pixel of `pixels_per_second` over [start, end) seconds.
  std::vector<DecimatedSample> get_decimated_data_for_region(double start, double end,
                                                             double pixels_per_second) const;

 private:
  DeferredCollector& collector_;
  AudioBufferId id_;
  std::uint64_t length_;
  std::deque<DeferredCell<LpcmDataChunk>> chunks_;  // a deque grows without moving its cells
  std::uint32_t sample_rate_;
  std::uint16_t channel_count_;
};

}  // namespace orvo
