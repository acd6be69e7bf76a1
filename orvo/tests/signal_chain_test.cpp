/*
 * Checks the signal path of a channel with inputs simple enough to work out the expected samples
 * by hand. The RegionEnvelope tests feed frames of ones, so each output sample is the gain itself,
 * and the longest of them compares whole runs of blocks with the gain formula. The SignalChain
 * tests push constant signals through the track, master and input strips, using scratch buffers
 * and a resampler that the fixture owns and lends to the calls. Many process calls are wrapped in
 * EXPECT_NO_ALLOCATION, so a heap allocation while a block is processed fails the test even when
 * the samples are right.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "allocation_counter.h"
#include "orvo.h"
#include "orvo/signals/channel_strips/channel_output.h"
#include "orvo/signals/channel_strips/input.h"
#include "orvo/signals/channel_strips/master_output.h"
#include "orvo/signals/resampler.h"

namespace orvo {
namespace {

TEST(RegionEnvelope, GainFollowsLinearFadesAndTakesTheSmallerWhereTheyOverlap) {
  struct Case {
    double time, fade_in_end, fade_out_start, gain;
  };
  // The clip runs from 0 to 10. At 1 with a fade-in ending at 2 the gain is 1/2, and at 9 with a
  // fade-out from 8 it is (10 - 9) / (10 - 8), also 1/2. Where the fades overlap, time 5 gives 5/6
  // from either side. Fades of zero length leave full gain on both end points, times outside the
  // clip give 0, and so does a NaN time.
  const Case cases[] = {
      {5, 2, 8, 1.0},    {1, 2, 8, 0.5},    {9, 2, 8, 0.5},
      {10.5, 2, 8, 0.0}, {-0.1, 2, 8, 0.0}, {5, 6, 4, 1.0 - 1.0 / 6},
      {0, 0, 10, 1.0},   {10, 0, 10, 1.0},  {std::nan(""), 2, 8, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(orvo_region_envelope_calculate_gain(c.time, 0, 10, c.fade_in_end, c.fade_out_start),
                c.gain, 1e-12)
        << "t=" << c.time << " in " << c.fade_in_end << " out " << c.fade_out_start;
  }
}

TEST(RegionEnvelope, SilencesFramesPastTheClipEndWithinTheBlock) {
  RegionEnvelope envelope(1000);  // one frame per millisecond
  std::vector<AudioFrame> frames(8, AudioFrame{1, 1});
  // At 1000 Hz the stop time of 0.004 s falls on frame 4. The end is inclusive, so frames 0 to 4
  // keep their value and frames 5 to 7 become silent.
  envelope.process({0, 0.0, 0.004, 0.0, 0.0}, frames);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].l, i <= 4 ? 1.0f : 0.0f) << i;
  }
}

TEST(RegionEnvelope, AClipWithoutFadeInHasFullGainAtItsStartFrame) {
  struct Case {
    std::uint32_t rate;
    PositionInSamples first_frame;
    std::size_t start_in_block;
  };
  // Blocks after thousands of 32-frame quanta, the clip starting on the first frame and inside.
  const Case cases[] = {{44100, 32 * 5001, 0}, {44100, 32 * 5001, 7}, {48000, 32 * 5001, 0},
                        {48000, 32 * 17, 0},   {48000, 0, 7},         {44100, 32 * 13, 31}};
  for (const Case& c : cases) {
    const RegionEnvelope envelope(c.rate);
    // The start is computed with the same division that gives a frame its time, so both are the
    // same double. An envelope that reached the time by adding up 1 / rate could land just below
    // the start and silence the clip's first frame.
    const double start = static_cast<double>(c.first_frame + c.start_in_block) / c.rate;
    std::vector<AudioFrame> frames(32, AudioFrame{1, 1});
    EXPECT_NO_ALLOCATION(envelope.process({c.first_frame, start, start + 1.0, 0.0, 0.0}, frames));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      ASSERT_EQ(frames[i].l, i < c.start_in_block ? 0.0f : 1.0f)
          << c.rate << " Hz, block at " << c.first_frame << ", frame " << i;
    }
  }
}

// The envelope ramps its fades along a block; each frame's gain must still be the formula's at
// that frame's time, (first_frame + i) / rate, here compared float for float.
TEST(RegionEnvelope, RampedFadesGiveTheFormulasGainAtEveryFrame) {
  struct Case {
    std::uint32_t rate;
    PositionInSamples first_frame;  // where the blocks begin
    std::size_t block, blocks;
    double start_offset, length, fade_in, fade_out;  // seconds, the start after first_frame
  };
  constexpr PositionInSamples three_hours = PositionInSamples{44100} * 3 * 3600;
  // The second case begins 28 s into a 30 s fade-in, at a gain of 28/30. In the overlapping case
  // 0.9 s and 0.9 s do not fit into 1.5 s, so the smaller fade must win. The case above 2^32
  // frames would go wrong if the frame number were narrowed to 32 bits.
  const Case cases[] = {
      {48000, 0, 32, 3000, 0.0, 60.0, 1.0, 1.0},                // long fades from frame 0
      {48000, 48000 * 29, 32, 3000, -28.0, 60.0, 30.0, 30.0},   // deep into long fades
      {44100, 44100 - 13, 32, 200, 0.00013, 0.1, 0.01, 0.02},   // starts between frames
      {44100, three_hours, 32, 200, 0.0021, 0.12, 0.01, 0.03},  // hours into playback
      {44100, three_hours, 1, 5000, 0.001, 0.1, 0.05, 0.05},    // one-frame blocks
      {48000, 48000 * 7, 4096, 40, 0.5, 1.5, 0.9, 0.9},         // the fades overlap
      {96000, (PositionInSamples{1} << 32) + 5, 64, 100, 0.0002, 0.05, 1e-4, 3e-4},  // short fades
      {44100, 1000, 32, 100, 0.01, 0.04, 0.0, 0.03},                                 // no fade-in
      {44100, 1000, 256, 20, 0.01, 0.06, 0.02, 0.0},                                 // no fade-out
  };
  for (const Case& c : cases) {
    const RegionEnvelope envelope(c.rate);
    const double start = static_cast<double>(c.first_frame) / c.rate + c.start_offset;
    const RegionEnvelopeInput clip{0, start, start + c.length, c.fade_in, c.fade_out};
    std::vector<AudioFrame> frames(c.block);
    std::size_t faded = 0;
    for (std::size_t b = 0; b < c.blocks; ++b) {
      // Only first_frame moves from block to block. The clip's start and stop stay absolute times
      // in seconds, so the envelope has to place each block inside the clip by itself.
      RegionEnvelopeInput input = clip;
      input.first_frame = c.first_frame + b * c.block;
      // The envelope scales the frames in place, so they are refilled for each block. The opposite
      // signs show that left and right get the same gain without being mixed up.
      std::fill(frames.begin(), frames.end(), AudioFrame{1.0f, -1.0f});
      EXPECT_NO_ALLOCATION(envelope.process(input, frames));
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const double x = static_cast<double>(input.first_frame + i) / c.rate;
        // The input struct holds the fades as lengths, while calculate_gain_at takes the times at
        // which the fade-in ends and the fade-out starts, hence the sum and the difference.
        const auto expected = static_cast<float>(
            RegionEnvelope::calculate_gain_at(x, clip.playback_start, clip.playback_stop,
                                              start + c.fade_in, clip.playback_stop - c.fade_out));
        faded += expected > 0.0f && expected < 1.0f;
        ASSERT_EQ(frames[i].l, expected) << c.rate << " Hz, frame " << input.first_frame + i;
        ASSERT_EQ(frames[i].r, -expected) << c.rate << " Hz, frame " << input.first_frame + i;
      }
    }
    // Without this count a case whose blocks missed the fades would pass on gains of 0 and 1
    // alone.
    EXPECT_GT(faded, 8u) << "the case must cross a fade: " << c.first_frame;
  }
}

// Doubles every sample, so the order of plugin, envelope and gain is visible in the result.
void double_samples(void*, float* samples, std::uint64_t channels, std::uint64_t frames) {
  // Counts samples for one or two channels: 32 frames of two channels are 64 samples, and a
  // channel count of 0 is treated as 1.
  for (std::uint64_t i = 0; i < frames * (channels < 2 ? 1 : 2); ++i) {
    samples[i] *= 2.0f;
  }
}

// Holds what the strips borrow for a block. The left and right scratch take 32 samples each and
// the plugin scratch takes 64, which is 32 frames of two channels.
class SignalChain : public ::testing::Test {
 protected:
  static constexpr std::uint32_t rate = 48000;
  static constexpr std::uint32_t block = 32;

  DeferredShared<ChunkedLpcmBuffer> constant_buffer(float value) {
    // A single mono chunk filled with one value, so any position inside it reads the same sample.
    auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(
        collector, collector, AudioBufferId("/c.wav"), 1, rate, chunk_length);
    buffer->set(0, LpcmDataChunk({std::vector<float>(chunk_length, value)}));
    return buffer;
  }

  // As a fixture member the collector outlives the buffers, which are held by locals of the test
  // bodies.
  DeferredCollector collector;
  std::vector<float> left = std::vector<float>(block);
  std::vector<float> right = std::vector<float>(block);
  std::vector<float> plugin_scratch = std::vector<float>(block * 2);
  Resampler resampler{rate, 2};
  // Only the address is used, as a plugin handle. double_samples ignores its instance argument, so
  // two slots can share this one.
  int plugin_instance = 0;
};

TEST_F(SignalChain, TrackStripRunsVoicePluginsFadesGainAndMeterInThatOrder) {
  ChannelOutput strip(rate, block, 2);
  strip.update_plugin_callbacks({&double_samples});
  // Slots 1 and 2 stay empty, so the signal has to pass a gap between the two plugins.
  strip.update_plugin_handle(0, &plugin_instance);
  strip.update_plugin_handle(3, &plugin_instance);
  EXPECT_EQ(strip.update_plugin_handle(4, &plugin_instance), nullptr);  // no such slot
  strip.set_gain(0.5f);

  VoiceState voice;
  voice.buffer = constant_buffer(0.25f);
  // A fade-in that ends 16 frames into the block.
  voice.envelope = {0, 0.0, 10.0, 16.0 / rate, 0.0};
  std::vector<AudioFrame> out(block);
  EXPECT_NO_ALLOCATION(strip.process(voice, left, right, resampler, plugin_scratch, out));
  // 0.25 through two doubling plugins is 1.0; the fade scales it; the gain halves it.
  EXPECT_FLOAT_EQ(out[0].l, 0.0f);
  // Frame 8 is halfway through the 16-frame fade, so 1.0 becomes 0.5 and the strip gain makes it
  // 0.25.
  EXPECT_FLOAT_EQ(out[8].l, 0.5f * 0.5f);
  // Frame 20 lies past the fade, which leaves 1.0 * 0.5. Reading the right side also shows that
  // the mono buffer reaches both channels.
  EXPECT_FLOAT_EQ(out[20].r, 0.5f);
  EXPECT_GT(strip.level_meter().average_magnitude().first, 0.0f);
}

TEST_F(SignalChain, PluginsRunOnSilenceWhenTheVoiceIsIdle) {
  ChannelOutput strip(rate, block, 2);
  int calls = 0;
  // The callback receives the slot's handle as its first argument. Registering the address of
  // calls as that handle lets a lambda without captures count its runs.
  strip.update_plugin_callbacks(
      {[](void* counter, float*, std::uint64_t, std::uint64_t) { ++*static_cast<int*>(counter); }});
  strip.update_plugin_handle(1, &calls);
  // The frames start at 3 so that output left unwritten by process would be noticed.
  std::vector<AudioFrame> out(block, AudioFrame{3, 3});
  strip.process(VoiceState{}, left, right, resampler, plugin_scratch, out);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out[0], AudioFrame{});
}

TEST_F(SignalChain, MasterSumsEveryChannelThenAppliesItsChain) {
  MasterOutput master(rate, block, 2);
  master.set_gain(0.5f);
  std::array<std::vector<AudioFrame>, max_output_channels> channels;
  // The master takes spans, so the vectors in channels must stay alive and keep their size until
  // process has returned.
  std::array<std::span<AudioFrame>, max_output_channels> views;
  for (std::size_t i = 0; i < channels.size(); ++i) {
    channels[i].assign(block, AudioFrame{0.125f, -0.25f});
    views[i] = channels[i];
  }
  std::vector<AudioFrame> out(block);
  EXPECT_NO_ALLOCATION(master.process(views, plugin_scratch, out));
  // Sixteen channels of 0.125 sum to 2.0, and the gain brings that to 1.0. A limit applied to the
  // sum before the gain would give 0.5 instead. On the right the result is -2.0, beyond full
  // scale.
  EXPECT_FLOAT_EQ(out[0].l, 16 * 0.125f * 0.5f);  // no clipping at 1.0
  EXPECT_FLOAT_EQ(out[31].r, 16 * -0.25f * 0.5f);
  EXPECT_GT(master.level_meter().peak_magnitude().first, 0.0f);
}

TEST_F(SignalChain, InputAppliesGainAndMeters) {
  Input input(rate, block, 2);
  input.set_gain(2.0f);
  const std::vector<AudioFrame> device(block, AudioFrame{0.25f, 0.5f});
  std::vector<AudioFrame> out(block);
  EXPECT_NO_ALLOCATION(input.process(device, out));
  EXPECT_EQ(out[0], (AudioFrame{0.5f, 1.0f}));
  // The right side leaves the gain at 0.5 * 2 = 1.0, yet one block is expected to move the average
  // only to 0.01.
  EXPECT_FLOAT_EQ(input.level_meter().average_magnitude().second, 0.01f);
}

TEST_F(SignalChain, CopyingParametersCarriesGainsSlotsAndBypass) {
  ChannelOutput old_strip(rate, block, 2);
  old_strip.set_gain(0.3f);
  old_strip.update_plugin_callbacks({&double_samples});
  old_strip.update_plugin_handle(2, &plugin_instance);
  old_strip.plugin_slots()[2].set_bypassed(true);
  // The new strip has another rate and block size, because parameters must carry over when the
  // audio format changes.
  ChannelOutput new_strip(44100, 256, 2);
  old_strip.copy_parameters_to(new_strip);
  EXPECT_EQ(new_strip.gain(), 0.3f);
  EXPECT_EQ(new_strip.plugin_slots()[2].handle(), &plugin_instance);
  EXPECT_TRUE(new_strip.plugin_slots()[2].is_bypassed());
  // Slot 0 never got a handle, so this shows that the callbacks are copied for empty slots too.
  EXPECT_EQ(new_strip.plugin_slots()[0].callbacks().process, &double_samples);
  EXPECT_EQ(new_strip.level_meter().average_magnitude().first, 0.0f);

  Input old_input(rate, block, 2);
  old_input.set_gain(0.7f);
  Input new_input(rate, block, 2);
  old_input.copy_parameters_to(new_input);
  EXPECT_EQ(new_input.gain(), 0.7f);
}

}  // namespace
}  // namespace orvo
