/*
 * Takes over nodes without locking or deleting in defer, which links them into an atomic list;
 * collect_one detaches that whole list into ready_ and deletes one node per call, so only one
 * thread may collect at a time.
 */
#include "orvo/realtime/deferred_collector.h"

namespace orvo {

DeferredCollector::~DeferredCollector() {
  collect_all();
}

void DeferredCollector::defer(DeferredNode* node) noexcept {
  node->next_ = incoming_.load(std::memory_order_relaxed);
  // A failed exchange writes the current head into node->next_, so the retry needs no body.
  while (!incoming_.compare_exchange_weak(node->next_, node, std::memory_order_release,
                                          std::memory_order_relaxed)) {
  }
}

bool DeferredCollector::collect_one() {
  if (ready_ == nullptr) {
    ready_ = incoming_.exchange(nullptr, std::memory_order_acquire);
  }
  if (ready_ == nullptr) {
    return false;
  }
  DeferredNode* node = ready_;
  ready_ = node->next_;
  delete node;
  return true;
}

std::size_t DeferredCollector::collect_all() {
  std::size_t freed = 0;
  while (collect_one()) {
    ++freed;
  }
  return freed;
}

std::size_t DeferredCollector::collect_for(std::chrono::nanoseconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  std::size_t freed = 0;
  while (collect_one()) {
    ++freed;
    // Checked after a deletion, so even a zero budget frees one waiting node.
    if (std::chrono::steady_clock::now() >= deadline) {
      break;
    }
  }
  return freed;
}

}  // namespace orvo
