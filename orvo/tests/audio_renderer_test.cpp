// The renderer on the audio thread: what it may never do (wait, allocate) and what it guarantees
// to whatever runs after it.

#include "orvo/engine/audio_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "allocation_counter.h"

namespace orvo {

// Holds a reader inside a renderer's sequence cell, as a preempted control thread would.
struct DeferredCellTestPeer {
  static void enter(const AudioRenderer& renderer) { renderer.sequence_.readers_.fetch_add(1); }
  static void leave(const AudioRenderer& renderer) { renderer.sequence_.readers_.fetch_sub(1); }
};

namespace {

constexpr auto patience = std::chrono::seconds(20);

// Waits for `done` with a time-out; answers whether it came.
template <typename Done>
bool wait_for(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  return done();
}

class AudioRendererTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t rate = 48000;
  static constexpr std::uint32_t quantum = 32;

  DeferredCollector collector;
  std::vector<AudioFrame> input = std::vector<AudioFrame>(quantum);
  std::vector<AudioFrame> output = std::vector<AudioFrame>(quantum);
};

TEST_F(AudioRendererTest, ASequenceExchangeNeverWaitsForAReaderOnAnotherThread) {
  const auto first = DeferredShared<PlaybackSequence>::make(collector);
  const auto second = DeferredShared<PlaybackSequence>::make(collector);
  AudioRenderer renderer(collector, rate, quantum, 0, 2, first, nullptr);
  auto ring = std::make_shared<SequenceRing>(8);
  AudioRendererContext context(rate, quantum, 2, nullptr, ring);
  ASSERT_TRUE(ring->push(second));

  DeferredCellTestPeer::enter(renderer);
  std::atomic<bool> rendered{false};
  std::size_t allocations = 0;
  std::thread audio([&] {
    halvory::testing::AllocationCounter counter;
    renderer.render(input, output, context);
    allocations = counter.allocations() + counter.frees();
    rendered = true;
  });
  const bool returned_at_once = wait_for([&] { return rendered.load(); });
  DeferredCellTestPeer::leave(renderer);
  audio.join();
  EXPECT_TRUE(returned_at_once) << "the audio thread waited for the reader";
  EXPECT_EQ(allocations, 0u);
  EXPECT_TRUE(renderer.current_sequence() == second);
  EXPECT_EQ(first.use_count(), 2u);  // kept while the reader was inside

  EXPECT_NO_ALLOCATION(renderer.render(input, output, context));
  EXPECT_EQ(first.use_count(), 1u);  // released in a later quantum
}

}  // namespace
}  // namespace orvo
