#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <utility>

#include "orvo/realtime/deferred_collector.h"

namespace orvo {

// A reference-counted handle, like std::shared_ptr, except that the last release never frees:
// it queues the object on its DeferredCollector. Copying and dropping references is lock-free and
// allocation-free, so the audio thread may hold and drop them. Creating one allocates.
template <typename T>
class DeferredShared {
 public:
  DeferredShared() noexcept = default;

  // Control thread (or any thread that may allocate).
  template <typename... Args>
  static DeferredShared make(DeferredCollector& collector, Args&&... args) {
    return DeferredShared(new Block(collector, std::forward<Args>(args)...));
  }

  DeferredShared(const DeferredShared& other) noexcept : block_(other.block_) { retain(); }
  DeferredShared(DeferredShared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  DeferredShared& operator=(const DeferredShared& other) noexcept {
    DeferredShared(other).swap(*this);
    return *this;
  }
  DeferredShared& operator=(DeferredShared&& other) noexcept {
    DeferredShared(std::move(other)).swap(*this);
    return *this;
  }
  ~DeferredShared() { release(); }

  void swap(DeferredShared& other) noexcept { std::swap(block_, other.block_); }
  // Drops this reference (deferring the object if it was the last one).
  void reset() noexcept { DeferredShared().swap(*this); }

  explicit operator bool() const noexcept { return block_ != nullptr; }
  // Like std::shared_ptr, the handle does not make the object const: objects shared with the
  // audio thread either never change or synchronise their own changes (as buffers do).
  T& operator*() const noexcept { return block_->value; }
  T* operator->() const noexcept { return &block_->value; }
  T* get() const noexcept { return block_ ? &block_->value : nullptr; }
  // Write access, only while this is the one reference: nobody else can be reading.
  T* get_if_unique() noexcept { return use_count() == 1 ? &block_->value : nullptr; }
  std::size_t use_count() const noexcept {
    return block_ ? block_->references.load(std::memory_order_acquire) : 0;
  }

  friend bool operator==(const DeferredShared& a, const DeferredShared& b) noexcept {
    return a.block_ == b.block_;
  }

 private:
  template <typename>
  friend class DeferredCell;

  struct Block final : DeferredNode {
    template <typename... Args>
    explicit Block(DeferredCollector& c, Args&&... args)
        : collector(c), value(std::forward<Args>(args)...) {}
    std::atomic<std::size_t> references{1};
    DeferredCollector& collector;
    T value;
  };

  explicit DeferredShared(Block* block) noexcept : block_(block) {}

  void retain() noexcept {
    if (block_) {
      block_->references.fetch_add(1, std::memory_order_relaxed);
    }
  }
  void release() noexcept {
    if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block_->collector.defer(block_);
    }
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

}  // namespace orvo
