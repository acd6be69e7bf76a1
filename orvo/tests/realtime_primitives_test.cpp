#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "allocation_counter.h"
#include "orvo/realtime/deferred_cell.h"
#include "orvo/realtime/deferred_shared.h"
#include "orvo/realtime/spsc_ring.h"

namespace orvo {
namespace {

// Counts live instances so tests can see exactly when destruction happens.
struct Tracked {
  static inline std::atomic<int> alive{0};
  explicit Tracked(int v) : value(v), check(~v) { ++alive; }
  Tracked(const Tracked& other) : value(other.value), check(other.check) { ++alive; }
  ~Tracked() {
    check = 0;  // a reader that sees a destroyed object fails the consistency check
    --alive;
  }
  bool consistent() const { return check == ~value; }
  int value;
  int check;
};

class RealtimePrimitives : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::alive = 0; }
  DeferredCollector collector;
};

TEST_F(RealtimePrimitives, LastReleaseOnlyQueuesAndCollectorFreesOneAtATime) {
  auto a = DeferredShared<Tracked>::make(collector, 1);
  auto b = DeferredShared<Tracked>::make(collector, 2);
  auto a_copy = a;
  EXPECT_EQ(a.use_count(), 2u);
  EXPECT_EQ(a_copy.get_if_unique(), nullptr);

  EXPECT_NO_ALLOCATION({
    a.reset();
    a_copy.reset();
    b.reset();
  });
  EXPECT_EQ(Tracked::alive, 2);  // queued, not destroyed
  EXPECT_TRUE(collector.collect_one());
  EXPECT_EQ(Tracked::alive, 1);
  EXPECT_TRUE(collector.collect_one());
  EXPECT_FALSE(collector.collect_one());
  EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(RealtimePrimitives, CellLoadsShareTheValueAndWritesHandBackThePrevious) {
  DeferredCell<Tracked> cell;
  EXPECT_FALSE(cell.load());
  cell.store(DeferredShared<Tracked>::make(collector, 7));
  DeferredShared<Tracked> reader;
  EXPECT_NO_ALLOCATION(reader = cell.load());
  EXPECT_EQ(reader->value, 7);
  EXPECT_EQ(reader.use_count(), 2u);

  DeferredShared<Tracked> previous = cell.exchange(DeferredShared<Tracked>::make(collector, 8));
  EXPECT_EQ(previous->value, 7);
  previous.reset();
  EXPECT_EQ(collector.collect_all(), 0u);  // the reader still holds 7
  reader.reset();
  EXPECT_EQ(collector.collect_all(), 1u);
  EXPECT_EQ(cell.take()->value, 8);
  EXPECT_FALSE(cell.has_value());
  collector.collect_all();
  EXPECT_EQ(Tracked::alive, 0);
}

// Readers hammer a cell while a writer keeps replacing its value and freeing what was released.
// Run under ThreadSanitizer (scripts/test --tsan) this also proves the memory ordering.
TEST_F(RealtimePrimitives, ReadersNeverSeeAFreedValueWhileAWriterReplacesIt) {
  DeferredCell<Tracked> cell(DeferredShared<Tracked>::make(collector, 0));
  std::atomic<bool> stop{false};
  std::atomic<int> inconsistent{0};
  std::atomic<long> reads{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        DeferredShared<Tracked> value = cell.load();
        if (!value || !value->consistent()) {
          ++inconsistent;
        }
        reads.fetch_add(1, std::memory_order_relaxed);
      }
    });
  }
  while (reads.load() < 3) {
    std::this_thread::yield();  // let the readers get going before the writes begin
  }
  constexpr int writes = 5000;
  for (int i = 1; i <= writes; ++i) {
    cell.store(DeferredShared<Tracked>::make(collector, i));
    collector.collect_one();
  }
  stop = true;
  for (auto& reader : readers) {
    reader.join();
  }
  EXPECT_EQ(inconsistent, 0);
  EXPECT_EQ(cell.load()->value, writes);
  cell.take();
  collector.collect_all();
  EXPECT_EQ(Tracked::alive, 0);
}

// References dropped on another thread (as the audio thread drops them) are freed by the owner.
TEST_F(RealtimePrimitives, ReleasesFromAnotherThreadAreFreedByTheCollectorsOwner) {
  SpscRing<DeferredShared<Tracked>> ring(64);
  constexpr int count = 5000;
  std::thread audio([&] {
    int received = 0;
    DeferredShared<Tracked> value;
    while (received < count) {
      if (ring.pop(value)) {
        ++received;
        value.reset();  // the last reference: queued for the owner
      }
    }
  });
  std::size_t freed = 0;
  for (int i = 0; i < count; ++i) {
    auto value = DeferredShared<Tracked>::make(collector, i);
    while (!ring.push(value)) {
      freed += collector.collect_all();
    }
  }
  audio.join();
  freed += collector.collect_all();
  EXPECT_EQ(freed, static_cast<std::size_t>(count));
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(AllocationCounter, CountsTheCAllocationFunctionsAsWellAsNewAndDelete) {
  std::size_t allocations = 0;
  std::size_t frees = 0;
  {
    halvory::testing::AllocationCounter counter;
    void* volatile block = std::malloc(16);  // volatile: the pairs may not be optimised away
    block = std::realloc(block, 1 << 20);
    std::free(block);
    block = std::calloc(4, 8);
    std::free(block);
    int* volatile number = new int(1);
    delete number;
    allocations = counter.allocations();
    frees = counter.frees();
  }
  EXPECT_EQ(allocations, 4u);
  EXPECT_EQ(frees, 4u);  // realloc frees the block it moves
}

TEST_F(RealtimePrimitives, PushingAnRvalueHandsTheReferenceOverWithoutSharingIt) {
  SpscRing<DeferredShared<Tracked>> ring(1);
  auto block = DeferredShared<Tracked>::make(collector, 3);
  const Tracked* object = block.get();
  EXPECT_NO_ALLOCATION(EXPECT_TRUE(ring.push(std::move(block))));
  EXPECT_FALSE(block);  // moved in, not copied
  auto another = DeferredShared<Tracked>::make(collector, 4);
  EXPECT_FALSE(ring.push(std::move(another)));
  EXPECT_TRUE(another);  // a full ring leaves the value with the caller
  DeferredShared<Tracked> out;
  ASSERT_TRUE(ring.pop(out));
  EXPECT_EQ(out.get(), object);
  EXPECT_EQ(out.use_count(), 1u);
}

TEST(SpscRing, KeepsOrderAndCapacityAndMovesSlices) {
  SpscRing<int> ring(4);
  EXPECT_EQ(ring.capacity(), 4u);
  const int values[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(ring.push(std::span<const int>(values)), 4u);  // full after four
  EXPECT_FALSE(ring.push(9));
  int out[3];
  std::size_t popped = 0;
  EXPECT_NO_ALLOCATION(popped = ring.pop(std::span<int>(out)));
  EXPECT_EQ(popped, 3u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_TRUE(ring.push(5));
  int one = 0;
  EXPECT_TRUE(ring.pop(one));
  EXPECT_EQ(one, 4);
  EXPECT_TRUE(ring.pop(one));
  EXPECT_EQ(one, 5);
  EXPECT_FALSE(ring.pop(one));
}

TEST(SpscRing, CarriesEveryValueAcrossThreadsInOrder) {
  SpscRing<int> ring(16);
  constexpr int count = 100000;
  std::thread producer([&] {
    for (int i = 0; i < count;) {
      if (ring.push(i)) {
        ++i;
      }
    }
  });
  int expected = 0;
  int value = 0;
  while (expected < count) {
    if (ring.pop(value)) {
      ASSERT_EQ(value, expected);
      ++expected;
    }
  }
  producer.join();
}

}  // namespace
}  // namespace orvo
