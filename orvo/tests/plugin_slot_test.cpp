/*
 * Checks how a slot passes a block of audio through a plugin reached by a function pointer and an
 * opaque handle. The fixture mounts a fake plugin, and the slot's process call takes the frames
 * plus a scratch buffer and leaves its result in the frames. The tests compare those frames, and
 * what the plugin recorded, for stereo, bypassed, mono and empty slots.
 */
#include "orvo/signals/plugin_slot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "allocation_counter.h"

namespace orvo {
namespace {

// A stand-in plugin that records what it was given and doubles every sample.
struct RecordingPlugin {
  int calls = 0;
  std::uint64_t channels = 0;
  std::uint64_t frames = 0;
  bool all_zero = true;

  static void process(void* self, float* samples, std::uint64_t channels, std::uint64_t frames) {
    auto& plugin = *static_cast<RecordingPlugin*>(self);
    ++plugin.calls;
    plugin.channels = channels;
    plugin.frames = frames;
    // Mono carries one value per frame and anything wider carries two, so 32 frames give 32 or 64
    // values.
    const std::uint64_t values = frames * (channels < 2 ? 1 : 2);
    plugin.all_zero = true;
    for (std::uint64_t i = 0; i < values; ++i) {
      // The zero test must precede the doubling, which overwrites the sample in place.
      plugin.all_zero = plugin.all_zero && samples[i] == 0.0f;
      samples[i] *= 2.0f;
    }
  }
};

class PluginSlotTest : public ::testing::Test {
 protected:
  std::vector<AudioFrame> block() {
    std::vector<AudioFrame> frames(32);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // The sides differ in sign and size so that a swap or a mono copy shows up; frame 5 is 0.05
      // and -0.1.
      frames[i] = {0.01f * i, -0.02f * i};
    }
    return frames;
  }
  void mount(PluginSlot& slot) {
    slot.set_callbacks({&RecordingPlugin::process});
    slot.exchange_handle(&plugin);
  }

  RecordingPlugin plugin;
  // Room for 32 frames of two values. Braces around 64 would make a single element instead.
  std::vector<float> scratch = std::vector<float>(64);
};

TEST_F(PluginSlotTest, ProcessesStereoFramesInterleavedInPlace) {
  PluginSlot slot(2);
  mount(slot);
  auto frames = block();
  EXPECT_NO_ALLOCATION(slot.process(frames, scratch));
  EXPECT_EQ(plugin.calls, 1);
  EXPECT_EQ(plugin.channels, 2u);
  EXPECT_EQ(plugin.frames, 32u);
  EXPECT_FLOAT_EQ(frames[5].l, 2 * 0.05f);
  EXPECT_FLOAT_EQ(frames[5].r, 2 * -0.1f);
}

TEST_F(PluginSlotTest, BypassedPluginIsFedSilenceAndTheFramesStayBitIdentical) {
  PluginSlot slot(2);
  mount(slot);
  slot.set_bypassed(true);
  auto frames = block();
  const auto before = frames;
  EXPECT_NO_ALLOCATION(slot.process(frames, scratch));
  EXPECT_EQ(plugin.calls, 1);
  EXPECT_TRUE(plugin.all_zero);
  // Comparing bytes is stricter than ==: the right side of frame 0 is -0.0f, which == would accept
  // as 0.0f.
  EXPECT_EQ(0, std::memcmp(frames.data(), before.data(), frames.size() * sizeof(AudioFrame)));
}

TEST_F(PluginSlotTest, MonoDeviceSendsOneValuePerFrameAndCopiesItToBothSides) {
  PluginSlot slot(1);
  mount(slot);
  auto frames = block();
  slot.process(frames, scratch);
  EXPECT_EQ(plugin.channels, 1u);
  // Only the left value is sent: 0.05 doubles to 0.1 on both sides, and the right side's -0.1 is
  // overwritten.
  EXPECT_FLOAT_EQ(frames[5].l, 2 * 0.05f);
  EXPECT_EQ(frames[5].r, frames[5].l);
}

TEST_F(PluginSlotTest, EmptySlotPassesFramesAndCopyingCarriesEverything) {
  PluginSlot empty(2);
  auto frames = block();
  empty.process(frames, scratch);
  EXPECT_EQ(frames, block());
  EXPECT_FALSE(empty.is_mounted());

  PluginSlot source(2);
  mount(source);
  source.set_bypassed(true);
  PluginSlot copy(2);
  source.copy_parameters_to(copy);
  // The copy takes the handle itself, so both slots now refer to the same plugin object.
  EXPECT_EQ(copy.handle(), &plugin);
  EXPECT_TRUE(copy.is_bypassed());
  EXPECT_EQ(copy.callbacks().process, &RecordingPlugin::process);
}

}  // namespace
}  // namespace orvo
