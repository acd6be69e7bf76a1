#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "orvo/realtime/deferred_shared.h"

namespace orvo {

// An atomically replaceable slot holding a DeferredShared reference (or none). Readers on any
// thread, the audio thread included, take their own reference without locks: they count
// themselves in, load the pointer, add a reference and count themselves out. A writer swaps the
// pointer and then waits until no reader is inside before dropping the old reference, so a reader
// never touches a block whose count already reached zero.
template <typename T>
class DeferredCell {
 public:
  DeferredCell() = default;
  explicit DeferredCell(DeferredShared<T> initial) : block_(initial.block_) {
    initial.block_ = nullptr;
  }
  DeferredCell(const DeferredCell&) = delete;
  DeferredCell& operator=(const DeferredCell&) = delete;
  // No reader may be inside while the cell is destroyed.
  ~DeferredCell() { DeferredShared<T> dropped(block_.load(std::memory_order_acquire)); }

  // Any thread; lock-free and allocation-free.
  DeferredShared<T> load() const noexcept {
    readers_.fetch_add(1, std::memory_order_seq_cst);
    Block* block = block_.load(std::memory_order_seq_cst);
    if (block) {
      block->references.fetch_add(1, std::memory_order_relaxed);
    }
    readers_.fetch_sub(1, std::memory_order_release);
    return DeferredShared<T>(block);
  }

  bool has_value() const noexcept { return block_.load(std::memory_order_acquire) != nullptr; }

  // One writer thread at a time. Installs `value` and answers what the cell held before, once
  // no reader can still be taking a reference to it.
  DeferredShared<T> exchange(DeferredShared<T> value) noexcept {
    Block* previous = block_.exchange(value.block_, std::memory_order_seq_cst);
    value.block_ = nullptr;
    while (readers_.load(std::memory_order_seq_cst) != 0) {
      std::this_thread::yield();
    }
    return DeferredShared<T>(previous);
  }
  void store(DeferredShared<T> value) noexcept { exchange(std::move(value)); }
  DeferredShared<T> take() noexcept { return exchange(DeferredShared<T>()); }

 private:
  using Block = typename DeferredShared<T>::Block;

  std::atomic<Block*> block_{nullptr};
  mutable std::atomic<std::uint32_t> readers_{0};
};

}  // namespace orvo
