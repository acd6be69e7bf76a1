#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <thread>

#include "orvo/realtime/deferred_shared.h"

namespace orvo {

// An atomically replaceable slot holding a DeferredShared reference (or none). Readers on any
// thread, the audio thread included, take their own reference without locks: they count
// themselves in, load the pointer, add a reference and count themselves out. A writer swaps the
// pointer and drops the old reference only once no reader is inside, so a reader never touches a
// block whose count already reached zero. exchange() waits for that moment; the audio thread,
// which must never wait, stores with store_without_waiting() and keeps the old reference until a
// later call finds no reader inside.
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

  // The writer thread; never waits. Drops the reference an earlier store_without_waiting() kept
  // if no reader is inside now; answers whether none is kept any more.
  bool release_retired() noexcept {
    if (retired_ && readers_.load(std::memory_order_seq_cst) == 0) {
      retired_.reset();
    }
    return !retired_;
  }
  // The writer thread, only when release_retired() answered true; never waits. Installs `value`
  // and keeps the previous reference while readers are inside.
  void store_without_waiting(DeferredShared<T> value) noexcept {
    assert(!retired_);
    retired_ = DeferredShared<T>(block_.exchange(value.block_, std::memory_order_seq_cst));
    value.block_ = nullptr;
    release_retired();
  }

 private:
  using Block = typename DeferredShared<T>::Block;
  friend struct DeferredCellTestPeer;

  std::atomic<Block*> block_{nullptr};
  mutable std::atomic<std::uint32_t> readers_{0};
  DeferredShared<T> retired_;  // the writer thread's
};

}  // namespace orvo
