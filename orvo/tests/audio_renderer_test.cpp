// The renderer on the audio thread: what it may never do (wait, allocate) and what it guarantees
// to whatever runs after it.

#include "orvo/engine/audio_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "allocation_counter.h"

namespace orvo {

// Holds a reader inside a renderer's sequence cell, as a preempted control thread would.
struct DeferredCellTestPeer {
  // Raises the cell's reader count directly, with no read behind it, so an exchange sees a reader
  // that stays inside until `leave` runs. Each `enter` needs one `leave`, or the count never
  // returns to its old value.
  static void enter(const AudioRenderer& renderer) { renderer.sequence_.readers_.fetch_add(1); }
  static void leave(const AudioRenderer& renderer) { renderer.sequence_.readers_.fetch_sub(1); }
};

namespace {

// An upper bound only: a wait ends as soon as its condition holds, so the 20 s are spent only by a
// run that is failing.
constexpr auto patience = std::chrono::seconds(20);

// Waits for `done` with a time-out; answers whether it came.
template <typename Done>
bool wait_for(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  // Asked once more after the loop, so a condition that came true just as the deadline passed
  // still counts. `done` must therefore bear being called repeatedly.
  return done();
}

class AudioRendererTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t rate = 48000;
  static constexpr std::uint32_t quantum = 32;

  // A fixture member, so it outlives the renderers and shared handles that the test bodies create
  // with it as locals.
  DeferredCollector collector;
  std::vector<AudioFrame> input = std::vector<AudioFrame>(quantum);
  std::vector<AudioFrame> output = std::vector<AudioFrame>(quantum);
};

// The exchange has to go through while a reader is held inside the cell. The old sequence may not
// be dropped at that moment, so its use count is followed through a second render.
TEST_F(AudioRendererTest, ASequenceExchangeNeverWaitsForAReaderOnAnotherThread) {
  const auto first = DeferredShared<PlaybackSequence>::make(collector);
  const auto second = DeferredShared<PlaybackSequence>::make(collector);
  AudioRenderer renderer(collector, rate, quantum, 0, 2, first, nullptr);
  auto ring = std::make_shared<SequenceRing>(8);
  AudioRendererContext context(rate, quantum, 2, nullptr, ring);
  // Queued before the thread starts, so the very first render finds the new sequence waiting in
  // the ring.
  ASSERT_TRUE(ring->push(second));

  DeferredCellTestPeer::enter(renderer);
  std::atomic<bool> rendered{false};
  // A plain integer is enough: the audio thread writes it, and this thread reads it only after the
  // join.
  std::size_t allocations = 0;
  std::thread audio([&] {
    halvory::testing::AllocationCounter counter;
    renderer.render(input, output, context);
    // Frees count too: dropping the last handle of a sequence on the audio thread would give
    // memory back there.
    allocations = counter.allocations() + counter.frees();
    rendered = true;
  });
  const bool returned_at_once = wait_for([&] { return rendered.load(); });
  // Must come before the join. If the render did wait for the reader, `wait_for` gives up after 20
  // s, and only lowering the count lets the thread end.
  DeferredCellTestPeer::leave(renderer);
  audio.join();
  EXPECT_TRUE(returned_at_once) << "the audio thread waited for the reader";
  EXPECT_EQ(allocations, 0u);
  EXPECT_TRUE(renderer.current_sequence() == second);
  // One count is this test's own handle, the other is still held on the renderer's side.
  EXPECT_EQ(first.use_count(), 2u);  // kept while the reader was inside

  // The reader has left, so this render may let go of the old sequence, and it has to do so
  // without allocating.
  EXPECT_NO_ALLOCATION(renderer.render(input, output, context));
  EXPECT_EQ(first.use_count(), 1u);  // released in a later quantum
}

// Two renderers get equal sequences and equal settings and differ only in metering. The samples
// are compared for exact equality, with no tolerance.
TEST_F(AudioRendererTest, RenderingWithoutMetersGivesTheSameSamplesAndLeavesTheMetersAtRest) {
  auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(collector, collector,
                                                        AudioBufferId("/tone.wav"), 2, rate, 4000);
  // The channels have the full chunk length while the buffer is made for 4000 frames; what lies
  // behind them stays zero.
  std::vector<float> left(chunk_length, 0.0f), right(chunk_length, 0.0f);
  for (std::size_t i = 0; i < 4000; ++i) {
    left[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    right[i] = 0.25f * std::cos(0.03f * static_cast<float>(i));
  }
  buffer->set(0, LpcmDataChunk({left, right}));
  // Builds a new sequence at each call, so the two renderers share the sample buffer but not the
  // sequence.
  const auto sequence = [&] {
    ProjectSequence project(2);
    project.track(0).add_clip(PlaybackClip{buffer, 0.0, 0.0, 4000.0 / rate, 0.01, 0.01});
    project.track(1).add_clip(PlaybackClip{buffer, 0.01, 0.005, 0.06, 0.0, 0.02});
    return DeferredShared<PlaybackSequence>::make(collector,
                                                  PlaybackSequence::from(std::move(project)));
  };
  AudioRenderer metered(collector, rate, quantum, 0, 2, sequence(), nullptr);
  AudioRenderer unmetered(collector, rate, quantum, 0, 2, sequence(), nullptr);
  unmetered.set_metering(false);
  for (AudioRenderer* renderer : {&metered, &unmetered}) {
    renderer->output_at_index(1)->set_gain(0.7f);
    renderer->master_output().set_gain(0.9f);
    renderer->set_is_playing(true);
  }
  AudioRendererContext metered_context(rate, quantum, 2, nullptr, nullptr);
  AudioRendererContext unmetered_context(rate, quantum, 2, nullptr, nullptr);
  std::vector<AudioFrame> other(quantum);
  // 4000 / 32 gives 125 blocks, and two more make 127, or 4064 frames: the comparison runs on past
  // the end of the buffer.
  for (int block = 0; block < 4000 / static_cast<int>(quantum) + 2; ++block) {
    metered.render(input, output, metered_context);
    unmetered.render(input, other, unmetered_context);
    for (std::size_t i = 0; i < quantum; ++i) {
      ASSERT_EQ(output[i].l, other[i].l) << block << ":" << i;
      ASSERT_EQ(output[i].r, other[i].r) << block << ":" << i;
    }
  }
  // Shows that this material does move a meter; without it, the zeros expected of the unmetered
  // renderer would prove nothing.
  EXPECT_GT(metered.master_output().level_meter().peak_magnitude().first, 0.0f);
  EXPECT_GT(metered.output_at_index(0)->level_meter().average_magnitude().second, 0.0f);
  // The casts give both elements one type, which a braced list in a range-based for needs.
  for (const OutputStrip* strip : {static_cast<const OutputStrip*>(&unmetered.master_output()),
                                   static_cast<const OutputStrip*>(unmetered.output_at_index(0))}) {
    EXPECT_EQ(strip->level_meter().peak_magnitude(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(strip->level_meter().average_magnitude(), std::make_pair(0.0f, 0.0f));
  }
}

// Writes NaN and infinities over its first block, then passes samples through.
void poison_first_block(void* plugin, float* samples, std::uint64_t channels,
                        std::uint64_t frames) {
  // The plugin handle is the address of a call counter, so strips with different handles count,
  // and are poisoned, separately.
  int& calls = *static_cast<int*>(plugin);
  if (calls++ == 0) {
    const float inf = std::numeric_limits<float>::infinity();
    const float poison[] = {std::nanf(""), inf, -inf, -std::nanf("")};
    // Covers at most two channels: 32 frames of stereo make 64 samples, filled with the four
    // values in turn.
    for (std::uint64_t i = 0; i < frames * std::min<std::uint64_t>(channels, 2); ++i) {
      samples[i] = poison[i % 4];
    }
  }
}

TEST_F(AudioRendererTest, ANonFinitePluginOutputLeavesLaterBlocksAndMetersFinite) {
  AudioRenderer renderer(collector, rate, quantum, 2, 2, {}, poison_first_block);
  AudioRendererContext context(rate, quantum, 2);
  int track_plugin = 0;
  int master_plugin = 0;
  renderer.output_at_index(3)->update_plugin_handle(0, &track_plugin);
  renderer.master_output().update_plugin_handle(1, &master_plugin);
  // The plugins spoil only block 0, but the output is checked from block 0 on, so the bad values
  // may not reach even that block's output.
  for (int block = 0; block < 4; ++block) {
    // Filled again for each block, so a render starts from the same finite samples whatever the
    // last one left in `input`.
    std::fill(input.begin(), input.end(), AudioFrame{0.25f, -0.25f});
    EXPECT_NO_ALLOCATION(renderer.render(input, output, context));
    for (const AudioFrame& frame : output) {
      ASSERT_TRUE(std::isfinite(frame.l) && std::isfinite(frame.r)) << "block " << block;
    }
  }
  const auto finite = [](std::pair<float, float> levels) {
    return std::isfinite(levels.first) && std::isfinite(levels.second);
  };
  // NaN stays NaN through any sum or smoothing, so a meter that had taken one in would still show
  // it after the three finite blocks.
  for (const OutputStrip* strip : {static_cast<const OutputStrip*>(renderer.output_at_index(3)),
                                   static_cast<const OutputStrip*>(&renderer.master_output())}) {
    EXPECT_TRUE(finite(strip->level_meter().peak_magnitude()));
    EXPECT_TRUE(finite(strip->level_meter().average_magnitude()));
  }
  // Four calls in four blocks: a plugin that gave bad output once is still called afterwards.
  EXPECT_EQ(track_plugin, 4);
  EXPECT_EQ(master_plugin, 4);
}

}  // namespace
}  // namespace orvo
