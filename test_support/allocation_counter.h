#pragma once

#include <cstddef>

namespace halvory::testing {

// Counts heap allocations and frees made on the calling thread while it is alive, through
// operator new and delete and through malloc, calloc, realloc, aligned_alloc and free (C plugins
// and JUCE allocate that way). Wrap every audio-thread path in one and expect zero:
//
//   AllocationCounter counter;
//   renderer.render(block);
//   EXPECT_EQ(counter.allocations(), 0u);
//
// Other threads are not counted. Counters do not nest.
class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  std::size_t allocations() const;
  std::size_t frees() const;
};

}  // namespace halvory::testing

// Fails the current test when `statement` allocates or frees on this thread.
#define EXPECT_NO_ALLOCATION(statement)                                              \
  do {                                                                               \
    ::halvory::testing::AllocationCounter allocation_counter_;                       \
    statement;                                                                       \
    EXPECT_EQ(allocation_counter_.allocations(), 0u) << "allocated in: " #statement; \
    EXPECT_EQ(allocation_counter_.frees(), 0u) << "freed in: " #statement;           \
  } while (false)
