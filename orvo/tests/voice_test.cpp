/*
 * Checks how a voice turns a stored buffer into one 32-frame block: silence, direct reading at the
 * device rate, a delayed start and linear resampling. The source is a ramp in which a sample's
 * value reveals its frame and channel, so a read from the wrong place shows up as a wrong number.
 * Most tests set up a VoiceState and go through the fixture's play; one calls the resampler
 * directly to vary the scratch length.
 */
#include "orvo/signals/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "allocation_counter.h"
#include "orvo/playback/playback_sequence.h"
#include "orvo/signals/resampler.h"

namespace orvo {
namespace {

// Sample value that tells the frame and channel it came from.
float ramp(std::uint64_t frame, std::size_t channel) {
  // Frame 100 gives about 0.1 on the left and 0.6 on the right.
  return static_cast<float>(frame) * 0.001f + (channel == 1 ? 0.5f : 0.0f);
}

class VoiceTest : public ::testing::Test {
 protected:
  // Builds two full chunks whose ramp runs on from the first into the second, so a block may cross
  // the boundary without a jump in the expected values.
  DeferredShared<ChunkedLpcmBuffer> ramp_buffer(std::uint32_t rate, std::uint16_t channels) {
    auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(
        collector, collector, AudioBufferId("/ramp.wav"), channels, rate, chunk_length * 2);
    for (std::size_t c = 0; c < 2; ++c) {
      std::vector<std::vector<float>> lists(channels, std::vector<float>(chunk_length));
      for (std::size_t ch = 0; ch < channels; ++ch) {
        for (std::size_t i = 0; i < chunk_length; ++i) {
          lists[ch][i] = ramp(c * chunk_length + i, ch);
        }
      }
      // The lists are moved into the chunk, which is why they are created anew for each one.
      buffer->set(c, LpcmDataChunk(std::move(lists)));
    }
    return buffer;
  }

  // Makes a new voice and resampler per call, so nothing carries over between calls. The output
  // starts at 9 to expose frames that were not written. The channel count reaches only the
  // resampler.
  std::vector<AudioFrame> play(const VoiceState& state, std::uint16_t device_channels = 2) {
    Voice voice(device_rate);
    Resampler resampler(device_rate, device_channels);
    std::vector<AudioFrame> out(32, AudioFrame{9, 9});
    EXPECT_NO_ALLOCATION(voice.process(state, left, right, resampler, out));
    return out;
  }

  static constexpr std::uint32_t device_rate = 48000;
  DeferredCollector collector;
  std::vector<float> left = std::vector<float>(32);
  std::vector<float> right = std::vector<float>(32);
};

TEST_F(VoiceTest, SilentWithoutABuffer) {
  for (const AudioFrame& frame : play(VoiceState{})) {
    EXPECT_EQ(frame, AudioFrame{});
  }
}

TEST_F(VoiceTest, ReadsDirectlyAtTheDeviceRateAcrossAChunkBoundary) {
  VoiceState state;
  state.buffer = ramp_buffer(48000, 2);
  // Starts 10 frames before the boundary, so the block takes 10 frames from the first chunk and 22
  // from the second.
  state.buffer_position = (chunk_length - 10) / 48000.0;
  const auto out = play(state);
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], (AudioFrame{ramp(chunk_length - 10 + i, 0), ramp(chunk_length - 10 + i, 1)}))
        << i;
  }
}

TEST_F(VoiceTest, LeadingSilenceUntilTheClipStartsAndMonoOnBothSides) {
  VoiceState state;
  state.buffer = ramp_buffer(48000, 1);
  state.start_offset = 0.0005;  // 24 frames at 48 kHz
  // The position belongs to the first audible frame: 0.5 s is source frame 24000, and output frame
  // 24 must read it. The silence before does not use up any of the buffer.
  state.buffer_position = 0.5;
  const auto out = play(state);
  for (std::size_t i = 0; i < 24; ++i) {
    EXPECT_EQ(out[i], AudioFrame{}) << i;
  }
  for (std::size_t i = 24; i < 32; ++i) {
    const float expected = ramp(24000 + i - 24, 0);
    EXPECT_EQ(out[i], (AudioFrame{expected, expected})) << i;
  }
}

TEST_F(VoiceTest, ResamplesLinearlyWhenRatesDiffer) {
  VoiceState state;
  state.buffer = ramp_buffer(44100, 2);  // ratio 44100 / 48000 = 0.91875
  state.buffer_position = 100.0 / 44100;
  const auto out = play(state);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Output frame 1 reads source position 100.91875, which lies between frames 100 and 101 with a
    // weight of 0.91875 on the upper one.
    const double v = i * 0.91875 + 100.0;
    const double lo = std::floor(v);
    const float left_lo = ramp(static_cast<std::uint64_t>(lo), 0);
    const float left_hi = ramp(static_cast<std::uint64_t>(std::ceil(v)), 0);
    EXPECT_FLOAT_EQ(out[i].l, left_lo + (left_hi - left_lo) * static_cast<float>(v - lo)) << i;
    // Both channels rise equally, so interpolation keeps their distance of 0.5. The tolerance
    // covers float rounding.
    EXPECT_NEAR(out[i].r - out[i].l, 0.5f, 1e-4f) << i;
  }
}

TEST_F(VoiceTest, ResampledBlocksEqualSampleBySampleInterpolationAtAnyRateAndScratchLength) {
  // Scratch lengths of 2 and 5 are shorter than the 32-frame block, so the resampler must work in
  // pieces, and the joins must not show.
  const struct {
    std::uint32_t source_rate;
    std::size_t scratch;
  } cases[] = {{44100, 32}, {22050, 32}, {96000, 32}, {192000, 32}, {44100, 2}, {96000, 5}};
  for (const auto& c : cases) {
    VoiceState state;
    state.buffer = ramp_buffer(c.source_rate, 2);
    // Starts a little before the chunk boundary, so that the block reads across it.
    state.buffer_position = (chunk_length - 20.25) / c.source_rate;
    // Three silent frames come first, so output frame 3 reads the start position. At 96000 Hz the
    // ratio is 2, and frame 4 reads chunk_length - 18.25.
    state.start_offset = 3.0 / device_rate;
    std::vector<float> small_left(c.scratch), small_right(c.scratch);
    std::vector<AudioFrame> out(32, AudioFrame{9, 9});
    Resampler resampler(device_rate, 2);
    EXPECT_NO_ALLOCATION(resampler.process(state, small_left, small_right, out));
    const double ratio = static_cast<double>(c.source_rate) / device_rate;
    for (std::size_t i = 0; i < out.size(); ++i) {
      AudioFrame expected{};
      if (i >= 3) {
        const double v = static_cast<double>(i - 3) * ratio + (chunk_length - 20.25);
        const auto lo = static_cast<std::uint64_t>(std::floor(v));
        const auto hi = static_cast<std::uint64_t>(std::ceil(v));
        // The result is compared exactly, so the arithmetic matters: the position and its fraction
        // are doubles, and the fraction is narrowed to float only for the multiplication.
        const auto at = [&](std::uint16_t channel) {
          const float low = state.buffer->get_sample(channel, lo);
          const float high = state.buffer->get_sample(channel, hi);
          return lo == hi ? low : low + (high - low) * static_cast<float>(v - std::floor(v));
        };
        expected = {at(0), at(1)};
      }
      EXPECT_EQ(out[i], expected) << c.source_rate << " Hz, scratch " << c.scratch << ", " << i;
    }
  }
}

TEST_F(VoiceTest, ResamplerHonoursTheDeviceChannelCount) {
  VoiceState state;
  state.buffer = ramp_buffer(44100, 2);
  // Half a second in, the ramp is well above zero. From frame 0 the first left sample would be 0
  // and the check for a non-zero left side would fail.
  state.buffer_position = 0.5;
  for (const AudioFrame& frame : play(state, 1)) {
    EXPECT_NE(frame.l, 0.0f);
    EXPECT_EQ(frame.r, 0.0f);
  }
  for (const AudioFrame& frame : play(state, 0)) {
    EXPECT_EQ(frame, AudioFrame{});
  }
}

}  // namespace
}  // namespace orvo
