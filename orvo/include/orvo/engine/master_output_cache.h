#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "orvo/buffer/chunked_lpcm_buffer.h"
#include "orvo/loudness/loudness_meter.h"
#include "orvo/realtime/spsc_ring.h"

namespace orvo {

// A mono recording of the mixed output during playback, so the interface can draw it, and the
// live loudness of both channels. The audio thread fills pre-allocated blocks; the control thread
// writes them into a buffer and feeds them to its loudness meter.
class MasterOutputCache {
 public:
  // One device block of both channels and where it starts on the timeline, in frames.
  struct Block {
    explicit Block(std::uint32_t capacity) {
      samples.reserve(capacity);
      right.reserve(capacity);
    }
    std::vector<float> samples;  // the left channel, which the buffer keeps
    std::vector<float> right;
    bool has_data = false;
    std::uint64_t position = 0;
  };
  using BlockRing = SpscRing<DeferredShared<Block>>;

  // The audio thread's end: takes free blocks, hands back filled ones.
  class AudioThreadPeer {
   public:
    AudioThreadPeer(std::shared_ptr<BlockRing> free, std::shared_ptr<BlockRing> filled)
        : free_(std::move(free)), filled_(std::move(filled)) {}
    // Audio thread, allocation-free. A piece that finds no free block is not cached.
    void process(std::span<const AudioFrame> frames, std::uint64_t position);

   private:
    std::shared_ptr<BlockRing> free_;
    std::shared_ptr<BlockRing> filled_;
  };

  // An empty cache buffer of `length` frames at `sample_rate`, with its free ring filled.
  // The loudness is measured over `channels` (1 or 2) of the output.
  MasterOutputCache(DeferredCollector& collector, std::uint32_t sample_rate,
                    std::uint32_t block_size, std::uint64_t length, std::uint16_t channels = 2);

  AudioThreadPeer audio_thread_peer() const { return AudioThreadPeer(free_, filled_); }
  const DeferredShared<ChunkedLpcmBuffer>& buffer() const { return buffer_; }
  // Replaces the buffer by an empty one of length 0.
  void clear();
  // Control thread: writes the filled blocks into the buffer, rebuilds the touched summaries and
  // refills the free ring. Answers whether anything was written.
  bool update();
  // Control thread. Forgets the loudness measured so far: playback starts, or the playhead
  // jumped. A block that does not follow the one before restarts it too.
  void restart_loudness();
  // The loudness of the last 400 ms and 3 s of blocks; minus infinity while silent.
  double momentary_lufs() const { return live_ ? live_->momentary_lufs() : LoudnessSummary::none; }
  double short_term_lufs() const {
    return live_ ? live_->short_term_lufs() : LoudnessSummary::none;
  }

 private:
  void recycle(DeferredShared<Block> block);
  void refill();

  DeferredCollector& collector_;
  DeferredShared<ChunkedLpcmBuffer> buffer_;
  std::uint32_t sample_rate_;
  std::uint32_t block_size_;
  std::shared_ptr<BlockRing> free_;
  std::shared_ptr<BlockRing> filled_;
  std::uint16_t live_channels_;
  std::optional<LoudnessMeter> live_;  // none at a rate libebur128 does not take
  std::uint64_t next_position_ = 0;
  std::vector<float> interleaved_;
};

}  // namespace orvo
