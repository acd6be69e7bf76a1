#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

namespace orvo {

// A heap object whose destruction is handed to a DeferredCollector instead of happening on the
// thread that dropped the last reference.
class DeferredNode {
 public:
  virtual ~DeferredNode() = default;

 private:
  friend class DeferredCollector;
  DeferredNode* next_ = nullptr;
};

// Frees objects that other threads released, on the thread that owns the collector and only when
// asked. Any thread may queue (lock-free and allocation-free: a push onto an intrusive stack);
// exactly one thread collects.
class DeferredCollector {
 public:
  DeferredCollector() = default;
  DeferredCollector(const DeferredCollector&) = delete;
  DeferredCollector& operator=(const DeferredCollector&) = delete;
  // Frees everything still queued. No object may be released through it afterwards.
  ~DeferredCollector();

  // Any thread. Queues a node whose last reference was dropped.
  void defer(DeferredNode* node) noexcept;
  // Owner thread. Frees one queued object; answers whether there was one.
  bool collect_one();
  // Owner thread. Frees every queued object; answers how many.
  std::size_t collect_all();
  // Owner thread. Frees queued objects, including those that freeing queues, until none is left
  // or `budget` has passed; answers how many. Keeps a closed project's gigabytes from lingering
  // without stalling the caller for long.
  std::size_t collect_for(std::chrono::nanoseconds budget);

 private:
  std::atomic<DeferredNode*> incoming_{nullptr};
  DeferredNode* ready_ = nullptr;  // taken from `incoming_`, owner thread only
};

}  // namespace orvo
