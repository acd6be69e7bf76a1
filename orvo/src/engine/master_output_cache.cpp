/*
 * Collects the played master output into a chunked buffer and feeds a live loudness meter, without
 * allocating on the audio thread. Blocks circulate between two rings: AudioThreadPeer::process
 * takes one from free_, fills it and pushes it to filled_, while update drains filled_, stores the
 * samples and hands the blocks back. Blocks that can't be reused are replaced by refill.
 */
#include "orvo/engine/master_output_cache.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace orvo {

namespace {

std::size_t ring_capacity(std::uint32_t sample_rate, std::uint32_t block_size) {
  // Blocks per second rounded up, times two, so the ring holds about two seconds: 48000 Hz with
  // blocks of 512 gives 94 * 2 = 188. The max avoids a division by zero.
  return 2 * ((sample_rate + block_size - 1) / std::max<std::uint32_t>(block_size, 1));
}

}  // namespace

void MasterOutputCache::AudioThreadPeer::process(std::span<const AudioFrame> frames,
                                                 std::uint64_t position) {
  DeferredShared<Block> block;
  // With no free block these frames are skipped, since waiting or allocating here would hold up
  // the audio thread.
  if (!free_->pop(block)) {
    return;
  }
  // Writing needs sole ownership, as another holder could still be reading the block.
  Block* target = block.get_if_unique();
  if (target == nullptr || frames.size() > target->samples.capacity()) {
    return;  // released through the collector on return
  }
  target->samples.clear();
  target->right.clear();
  for (const AudioFrame& frame : frames) {
    target->samples.push_back(frame.l);  // within the reserved capacity: no allocation
    target->right.push_back(frame.r);
  }
  target->has_data = true;
  target->position = position;
  filled_->push(std::move(block));  // a full ring leaves it here, for the collector
}

MasterOutputCache::MasterOutputCache(DeferredCollector& collector, std::uint32_t sample_rate,
                                     std::uint32_t block_size, std::uint64_t length,
                                     std::uint16_t channels)
    : collector_(collector),
      buffer_(DeferredShared<ChunkedLpcmBuffer>::make(
          collector, collector, AudioBufferId::master_cache(), 1, sample_rate, length)),
      sample_rate_(sample_rate),
      block_size_(block_size),
      free_(std::make_shared<BlockRing>(ring_capacity(sample_rate, block_size))),
      filled_(std::make_shared<BlockRing>(ring_capacity(sample_rate, block_size))),
      live_channels_(std::clamp<std::uint16_t>(channels, 1, 2)) {
  // The free ring must be stocked before the audio side first asks for a block.
  refill();
  restart_loudness();
}

// If the meter rejects the sample rate, live_ stays empty and update leaves out the metering;
// caching goes on.
void MasterOutputCache::restart_loudness() {
  live_.reset();
  try {
    live_.emplace(live_channels_, sample_rate_,
                  LoudnessMeter::momentary | LoudnessMeter::short_term);
  } catch (const std::runtime_error&) {
    // no readout at this rate
  }
}

// Puts a new buffer of length 0 in place instead of emptying the old one. Blocks waiting in
// filled_ are not touched and go into the new buffer at the next update.
void MasterOutputCache::clear() {
  buffer_ = DeferredShared<ChunkedLpcmBuffer>::make(
      collector_, collector_, AudioBufferId::master_cache(), 1, sample_rate_, 0);
}

bool MasterOutputCache::update() {
  // A set, because neighbouring blocks often fall into the same chunk, whose decimated data then
  // needs only one rebuild after the loop.
  std::set<std::size_t> written;
  DeferredShared<Block> block;
  while (filled_->pop(block)) {
    if (block->has_data) {
      // A jump in position means a seek, a restart or skipped blocks, and loudness must not be
      // measured across it. After 512 samples at 48000 the next block has to start at 48512, or
      // the meter starts afresh.
      if (block->position != next_position_) {
        restart_loudness();
      }
      next_position_ = block->position + block->samples.size();
      interleaved_.clear();
      for (std::size_t i = 0; i < block->samples.size(); ++i) {
        interleaved_.push_back(block->samples[i]);
        if (live_channels_ == 2) {
          interleaved_.push_back(block->right[i]);
        }
      }
      if (live_) {
        live_->add(interleaved_);
      }
      // Only the left channel is stored; the right one serves the loudness meter alone.
      for (std::size_t chunk : buffer_->fill_channel(0, block->position, block->samples)) {
        written.insert(chunk);
      }
    }
    recycle(std::move(block));
  }
  for (std::size_t chunk : written) {
    buffer_->generate_decimated_data(chunk);
  }
  refill();
  return !written.empty();
}

// Drained blocks go back into the free ring rather than to the collector: during playback the
// device fills hundreds of blocks a second, far more than the collector frees.
void MasterOutputCache::recycle(DeferredShared<Block> block) {
  Block* reusable = block.get_if_unique();
  if (reusable == nullptr || free_->write_available() == 0) {
    return;  // released through the collector
  }
  // Emptied before the push, since the audio thread may take the block right after it. Clearing
  // keeps the reserved capacity that process checks for.
  reusable->samples.clear();
  reusable->right.clear();
  reusable->has_data = false;
  reusable->position = 0;
  free_->push(std::move(block));
}

void MasterOutputCache::refill() {
  while (free_->write_available() > 0) {
    free_->push(DeferredShared<Block>::make(collector_, block_size_));
  }
}

}  // namespace orvo
