#pragma once

#include <boost/lockfree/spsc_queue.hpp>
#include <cstddef>
#include <iterator>
#include <span>

namespace orvo {

// A fixed-capacity lock-free ring between exactly one producer thread and one consumer thread.
// Storage is allocated once at construction; pushing and popping never allocate.
template <typename T>
class SpscRing {
 public:
  explicit SpscRing(std::size_t capacity) : queue_(capacity), capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }

  // Producer thread. False when the ring is full.
  bool push(const T& value) { return queue_.push(value); }
  // Producer thread. Moves `value` in, so that a handed-over reference is never held by both
  // sides at once; false, with `value` untouched, when the ring is full.
  bool push(T&& value) {
    const auto first = std::make_move_iterator(&value);
    return queue_.push(first, std::next(first)) != first;
  }
  // Producer thread. Pushes as many as fit; answers how many.
  std::size_t push(std::span<const T> values) { return queue_.push(values.data(), values.size()); }

  // Consumer thread. Moves the oldest element out; false when the ring is empty.
  bool pop(T& out) {
    return queue_.consume_one([&out](T& value) { out = std::move(value); });
  }
  // Consumer thread. Pops up to out.size() elements; answers how many.
  std::size_t pop(std::span<T> out) { return queue_.pop(out.data(), out.size()); }

  // Consumer thread.
  std::size_t read_available() const { return queue_.read_available(); }
  // Producer thread.
  std::size_t write_available() const { return queue_.write_available(); }

 private:
  boost::lockfree::spsc_queue<T> queue_;
  std::size_t capacity_;
};

}  // namespace orvo
