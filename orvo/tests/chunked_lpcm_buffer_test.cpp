/*
 * Checks sample storage from the bottom up: the min/max summaries of a chunk, the arena that can
 * back a chunk's memory, the buffer that joins chunks into one timeline, and the registry that
 * finds buffers by id. A chunk spans 16384 frames, and its summary levels have buckets that double
 * from 64 frames to the whole chunk. Constructing a chunk builds its summary, but later writes
 * leave it stale until generate_decimated_data is called. Each collector is declared ahead of the
 * objects that release memory through it, so it is destroyed after them.
 */
#include "orvo/buffer/chunked_lpcm_buffer.h"
#include "orvo/buffer/buffer_registry.h"
#include "orvo/buffer/sample_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

#include "allocation_counter.h"

namespace orvo {
namespace {

// A range that has seen no number has its minimum at `largest` and its maximum at -largest, so the
// first real sample replaces both.
constexpr float largest = std::numeric_limits<float>::max();

class ChunkedLpcmBufferTest : public ::testing::Test {
 protected:
  // A one-channel buffer with every chunk filled by `sample(frame)`.
  template <typename Sample>
  ChunkedLpcmBuffer filled(std::uint64_t length, Sample sample, std::uint32_t rate = 48000) {
    ChunkedLpcmBuffer buffer(collector, AudioBufferId("/audio/a.wav"), 1, rate, length);
    for (std::size_t c = 0; c < buffer.number_of_chunks(); ++c) {
      std::vector<float> samples(chunk_length, 0.0f);
      // Stops at `length`, so the rest of the last chunk stays zero. Those zeros do enter the
      // chunk's summary.
      for (std::uint64_t i = 0; i < chunk_length && c * chunk_length + i < length; ++i) {
        samples[i] = sample(c * chunk_length + i);
      }
      buffer.set(c, LpcmDataChunk({std::move(samples)}));
    }
    return buffer;
  }

  DeferredCollector collector;
};

TEST(DecimatedSamplesMipMap, HasALevelForEveryBucketThatFits) {
  struct Case {
    std::size_t samples;
    std::size_t levels;
  };
  // A level exists for each bucket size 64, 128, 256 and so on that still fits: 16384 = 64 * 2^8
  // gives nine, 100 fits only 64, and 63 fits none.
  for (const Case c : {Case{16384, 9}, Case{63, 0}, Case{64, 1}, Case{100, 1}, Case{128, 2}}) {
    const std::vector<float> samples(c.samples, 0.25f);
    EXPECT_EQ(DecimatedSamplesMipMap(samples).level_count(), c.levels) << c.samples;
  }
  const DecimatedSamplesMipMap full(std::vector<float>(16384, 0.0f));
  EXPECT_EQ(full.level(64)->size(), 256u);
  EXPECT_EQ(full.level(16384)->size(), 1u);
  // Both sizes answer null: 32768 is larger than the chunk, and 96 is not 64 times a power of two.
  EXPECT_EQ(full.level(32768), nullptr);
  EXPECT_EQ(full.level(96), nullptr);
}

TEST(DecimatedSamplesMipMap, ShortLastBucketAndNanSamplesAreSkipped) {
  std::vector<float> samples(100, 0.0f);
  samples[3] = -0.5f;
  samples[10] = std::nanf("");
  samples[70] = 0.75f;  // in the second bucket, which holds 36 samples
  const DecimatedSamplesMipMap summary(samples);
  const auto& level = *summary.level(64);
  ASSERT_EQ(level.size(), 2u);
  // The NaN at index 10 leaves no trace, and the maximum 0.0 comes from the zeros around it.
  EXPECT_EQ(level[0], (DecimatedSample{-0.5f, 0.0f}));
  EXPECT_EQ(level[1], (DecimatedSample{0.0f, 0.75f}));

  const DecimatedSamplesMipMap nan_summary(std::vector<float>(64, std::nanf("")));
  const auto& all_nan = *nan_summary.level(64);
  // NaN never replaces a number, so an all-NaN bucket keeps the starting values.
  EXPECT_EQ(all_nan[0], (DecimatedSample{largest, -largest}));
}

TEST(SampleArena, HandsOutZeroedAlignedRoomUntilFull) {
  const auto arena = SampleArena::create(1000);  // rounded up to one huge page
  ASSERT_NE(arena, nullptr);
  const auto first = arena->take<float>(3);
  const auto second = arena->take<float>(5);
  ASSERT_EQ(second.size(), 5u);
  // The first request took only 12 bytes, so the second has to skip ahead to the next multiple of
  // 64.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second.data()) % 64, 0u);
  EXPECT_GE(second.data(), first.data() + first.size());
  EXPECT_TRUE(std::all_of(second.begin(), second.end(), [](float v) { return v == 0.0f; }));
  // A request that does not fit is answered with an empty span, so callers have to check the size.
  EXPECT_TRUE(arena->take<float>(std::size_t{1} << 20).empty());  // 4 MiB: more than is left
}

TEST_F(ChunkedLpcmBufferTest, ChunksInAnArenaReadAsTheirOwnAndCopiesLeaveTheArenaAlone) {
  // Room for two channels and one summary. An entry is a min and a max float, 8 bytes, and the
  // levels of a full chunk hold 256 + 128 + ... + 1 = 511 of them. The last 256 bytes leave slack
  // for aligning each piece.
  auto arena = SampleArena::create(2 * chunk_length * sizeof(float) +
                                   DecimatedSamplesMipMap::entries_for(chunk_length) * 8 + 256);
  ASSERT_NE(arena, nullptr);
  std::vector<std::span<float>> lists = {arena->take<float>(chunk_length),
                                         arena->take<float>(chunk_length)};
  const auto summary =
      arena->take<DecimatedSample>(DecimatedSamplesMipMap::entries_for(chunk_length));
  std::vector<float> left(chunk_length), right(chunk_length);
  for (std::size_t i = 0; i < chunk_length; ++i) {
    // The arena lists must be filled before the chunk is constructed, because the constructor
    // computes the summary from them.
    left[i] = lists[0][i] = std::sin(0.01f * static_cast<float>(i));
    right[i] = lists[1][i] = -0.5f * left[i];
  }
  // The arena moves into the chunk along with the spans that point into it, so the memory lives as
  // long as the chunk needs it.
  const LpcmDataChunk in_arena(std::move(arena), std::move(lists), summary);
  const LpcmDataChunk own({left, right});
  for (const std::uint64_t factor : {64u, 1024u, 16384u}) {
    const auto& a = *in_arena.left_channel_decimated_samples().level(factor);
    const auto& b = *own.left_channel_decimated_samples().level(factor);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << factor;
  }
  EXPECT_TRUE(std::ranges::equal(in_arena.channel(1), own.channel(1)));

  LpcmDataChunk copy = in_arena;
  // Frame 5 lies in the first 64-frame bucket, so after the rebuild that bucket's maximum must be
  // 2.0 in the copy, while the original keeps both its sample and its old maximum.
  copy.set(0, 5, 2.0f);
  copy.generate_decimated_data();
  EXPECT_EQ(copy.get(0, 5), 2.0f);
  EXPECT_EQ((*copy.left_channel_decimated_samples().level(64))[0].max, 2.0f);
  EXPECT_EQ(in_arena.get(0, 5), left[5]);
  EXPECT_EQ((*in_arena.left_channel_decimated_samples().level(64))[0].max,
            (*own.left_channel_decimated_samples().level(64))[0].max);
}

TEST_F(ChunkedLpcmBufferTest, ReadsAcrossChunksAndSilenceWhereNothingArrived) {
  // One frame more than a chunk holds, so the second chunk has a single valid frame, at index 0.
  ChunkedLpcmBuffer buffer(collector, AudioBufferId("/a.wav"), 2, 44100, 16385);
  EXPECT_EQ(buffer.number_of_chunks(), 2u);
  EXPECT_DOUBLE_EQ(buffer.duration_in_seconds(), 16385.0 / 44100);
  EXPECT_EQ(buffer.get_sample(0, 16384), 0.0f);
  std::vector<float> left(chunk_length), right(chunk_length);
  left[0] = 0.5f;
  right[0] = -0.5f;
  buffer.set(1, LpcmDataChunk({left, right}));
  EXPECT_TRUE(buffer.has_data(1));
  EXPECT_FALSE(buffer.has_data(0));
  EXPECT_EQ(buffer.get_sample(0, 16384), 0.5f);
  EXPECT_EQ(buffer.get_sample(1, 16384), -0.5f);
  EXPECT_EQ(buffer.get_sample(1, 16385), 0.0f);  // past the length, though the chunk has it
  EXPECT_EQ(buffer.get_sample(5, 16384), 0.0f);  // no such channel

  // Filled with 9.0 to show that every element is written. Frames 16382 and 16383 fall in the
  // chunk that never arrived, 16384 holds 0.5, and 16385 is past the length.
  std::vector<float> region(4, 9.0f);
  EXPECT_NO_ALLOCATION(buffer.get_region(0, 16382, region));
  EXPECT_EQ(region, (std::vector<float>{0.0f, 0.0f, 0.5f, 0.0f}));
  buffer.drop(1);
  EXPECT_EQ(buffer.get_sample(0, 16384), 0.0f);
}

TEST_F(ChunkedLpcmBufferTest, EmptyBufferReadsSilenceAndZeroSpans) {
  ChunkedLpcmBuffer buffer(collector, AudioBufferId("/empty.wav"), 1, 48000, 0);
  EXPECT_EQ(buffer.number_of_chunks(), 0u);
  EXPECT_EQ(buffer.get_sample(0, 0), 0.0f);
  // Frames that do not exist count as silence, so a region beyond the buffer spans zero; a region
  // with no frames at all keeps the starting values.
  EXPECT_EQ(buffer.get_min_max_for_region(0, 1000), (DecimatedSample{0.0f, 0.0f}));
  EXPECT_EQ(buffer.get_min_max_for_region(10, 10), (DecimatedSample{largest, -largest}));
  EXPECT_EQ(buffer.duration_in_seconds(), 0.0);
}

TEST_F(ChunkedLpcmBufferTest, MinMaxUsesRawSamplesBelowSixtyFourFramesAndLevelsAbove) {
  ChunkedLpcmBuffer positive = filled(40000, [](std::uint64_t) { return 0.5f; });
  EXPECT_EQ(positive.get_min_max_for_region(0, 63), (DecimatedSample{0.5f, 0.5f}));
  // From 64 frames on the answer comes from the summaries, and zero is part of the range there:
  // the minimum is 0.0 although every sample is 0.5. The shorter region above gives the exact
  // extremes.
  EXPECT_EQ(positive.get_min_max_for_region(0, 64), (DecimatedSample{0.0f, 0.5f}));

  // A spike placed where only a bucket of the expected level reaches shows which level was used.
  struct Case {
    std::uint64_t start, end, spike;
    bool seen;
  };
  // The level used is the largest that does not exceed the region's length, and its buckets are
  // read whole. For 128..257 that means 128..255 and 256..383, so a spike at 300 shows although
  // the region ends before it.
  const Case cases[] = {
      {128, 257, 300, true},        // 129 frames: level 128 reaches up to 384
      {128, 257, 10, false},        // ... but not down to 0, as level 256 would
      {1000, 101000, 0, true},      // 100000 frames: level 16384 starts at 0
      {16384, 16448, 16447, true},  // end 64 past start: level 64
      {16384, 16448, 16448, false},
  };
  for (const auto& c : cases) {
    ChunkedLpcmBuffer buffer =
        filled(200000, [&](std::uint64_t f) { return f == c.spike ? -1.0f : 0.0f; });
    const DecimatedSample result = buffer.get_min_max_for_region(c.start, c.end);
    EXPECT_EQ(result.min == -1.0f, c.seen) << c.start << ".." << c.end << " spike " << c.spike;
  }
}

TEST_F(ChunkedLpcmBufferTest, WaveformColumnsFollowPixelsAndShareBoundaries) {
  ChunkedLpcmBuffer buffer = filled(48000 * 3, [](std::uint64_t f) {
    return f == 48000 + 48 * 3 ? -1.0f : 0.1f;  // in column 3 only
  });
  EXPECT_EQ(buffer.get_decimated_data_for_region(1.0, 2.0, 100).size(), 100u);

  const auto narrow = buffer.get_decimated_data_for_region(1.0, 1.5, 1000);  // 48 frames each
  // At 1000 columns per second, half a second gives 500. Column 3 covers frames 48144 to 48191 and
  // the spike is on its first frame, so column 2, which ends there, must not show it.
  ASSERT_EQ(narrow.size(), 500u);
  EXPECT_EQ(narrow[2], (DecimatedSample{0.1f, 0.1f}));
  EXPECT_EQ(narrow[3], (DecimatedSample{-1.0f, 0.1f}));
  EXPECT_EQ(narrow[4], (DecimatedSample{0.1f, 0.1f}));

  // Columns before time 0 saturate to the empty region at frame 0.
  const auto from_negative = buffer.get_decimated_data_for_region(-0.5, 0.5, 1000);
  ASSERT_EQ(from_negative.size(), 1000u);
  EXPECT_EQ(from_negative[0], (DecimatedSample{largest, -largest}));
  // Half a second before zero takes up 500 columns, so column 500 is the first with real frames.
  EXPECT_EQ(from_negative[500], (DecimatedSample{0.1f, 0.1f}));  // frames 0 … 47
  // A reversed range or a NaN zoom gives no columns at all.
  EXPECT_TRUE(buffer.get_decimated_data_for_region(2.0, 1.0, 100).empty());
  EXPECT_TRUE(buffer.get_decimated_data_for_region(0.0, 1.0, std::nan("")).empty());
}

TEST_F(ChunkedLpcmBufferTest, FillChannelGrowsTheBufferAndReportsChunksWritten) {
  ChunkedLpcmBuffer buffer(collector, AudioBufferId::master_cache(), 1, 48000, 0);
  const std::vector<float> samples(100, 0.25f);
  // Frame 20000 is index 3616 of chunk 1. The buffer grows to 20100 frames, and chunk 0 is counted
  // but stays without data because nothing was written to it.
  EXPECT_EQ(buffer.fill_channel(0, 20000, samples), std::vector<std::size_t>{1});
  EXPECT_EQ(buffer.len(), 20100u);
  EXPECT_EQ(buffer.number_of_chunks(), 2u);
  EXPECT_FALSE(buffer.has_data(0));
  EXPECT_EQ(buffer.get_sample(0, 16384), 0.0f);
  EXPECT_EQ(buffer.get_sample(0, 20000), 0.25f);
  EXPECT_EQ(buffer.get_sample(0, 20099), 0.25f);

  // Across a chunk boundary into existing chunks; summaries rebuilt on request.
  const std::vector<float> loud(4, -0.75f);
  // Two samples land at the end of chunk 0 and two at the start of chunk 1. The end, 16386, is
  // below the current length, so the length must not change.
  EXPECT_EQ(buffer.fill_channel(0, 16382, loud), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(buffer.len(), 20100u);
  EXPECT_EQ(buffer.get_sample(0, 16385), -0.75f);
  // 128 frames are enough to be answered from the summary, which is why the old minimum still
  // shows although get_sample already returns the new value.
  EXPECT_EQ(buffer.get_min_max_for_region(16384, 16384 + 128).min, 0.0f);  // summary not rebuilt
  buffer.generate_decimated_data(1);
  EXPECT_EQ(buffer.get_min_max_for_region(16384, 16384 + 128).min, -0.75f);
}

TEST(AudioBufferId, ComparesPathsByComponent) {
  EXPECT_EQ(AudioBufferId("/music//take.wav"), AudioBufferId("/music/take.wav"));
  // Equal ids must have equal hashes, or a hashed container could miss an entry stored under the
  // other spelling.
  EXPECT_EQ(std::hash<AudioBufferId>{}(AudioBufferId("/music//take.wav")),
            std::hash<AudioBufferId>{}(AudioBufferId("/music/take.wav")));
  EXPECT_FALSE(AudioBufferId("/music/take.wav") == AudioBufferId("/music/take2.wav"));
  EXPECT_EQ(AudioBufferId::master_cache().get(), "cache:///master");
}

TEST(PositionInSamples, QuantizeRoundsToTheStep) {
  // 100 / 32 = 3.125 goes down to 3 steps; 112 / 32 is exactly 3.5 and goes up to 4.
  EXPECT_EQ(quantize(100, 32), 96u);
  EXPECT_EQ(quantize(112, 32), 128u);
  // Negative positions and NaN become frame 0 and values too large become the maximum; converting
  // them to an unsigned integer directly would be undefined behaviour.
  EXPECT_EQ(saturate_to_samples(-3.0), 0u);
  EXPECT_EQ(saturate_to_samples(std::nan("")), 0u);
  EXPECT_EQ(saturate_to_samples(1e30), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace orvo

namespace orvo {
namespace {

TEST(BufferRegistry, ReplacesByIdAndReleasesTheOldBufferThroughTheCollector) {
  DeferredCollector collector;
  BufferRegistry registry;
  const AudioBufferId id("/music/take.wav");
  registry.insert(DeferredShared<ChunkedLpcmBuffer>::make(collector, collector, id, 1, 48000, 10));
  // Looked up with the doubled slash, so the registry has to find the buffer by path components
  // and not by exact text.
  const auto first = registry.get_lpcm_data(AudioBufferId("/music//take.wav"));
  ASSERT_TRUE(first);
  registry.insert(DeferredShared<ChunkedLpcmBuffer>::make(collector, collector, id, 2, 44100, 20));
  EXPECT_EQ(registry.size(), 1u);
  EXPECT_EQ(registry.get_lpcm_data(id)->len(), 20u);
  EXPECT_EQ(first->len(), 10u);  // a holder keeps the replaced buffer alive
  // `first` still refers to the replaced buffer, so nothing may have been queued for freeing yet.
  EXPECT_EQ(collector.collect_all(), 0u);

  EXPECT_FALSE(registry.get_lpcm_data(AudioBufferId("/other.wav")));
  EXPECT_FALSE(registry.get_decimated_data(AudioBufferId("/other.wav"), 0, 1, 100));
  // A known id answers 100 columns for one second even though the buffer holds only 20 frames,
  // while an unknown id above gives no value at all.
  EXPECT_EQ(registry.get_decimated_data(id, 0, 1, 100)->size(), 100u);
  registry.clear();
}

}  // namespace
}  // namespace orvo
