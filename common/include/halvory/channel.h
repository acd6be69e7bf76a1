#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace halvory {

// A queue between threads. Receivers either wait or poll; closing wakes waiting receivers, who
// then drain what is left and get none.
template <typename T>
class Channel {
 public:
  // False when the channel is closed.
  bool send(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) {
        return false;
      }
      queue_.push_back(std::move(value));
    }
    ready_.notify_one();
    return true;
  }

  // Waits for a value; none once the channel is closed and empty.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    return pop_locked();
  }

  // Waits at most `timeout` for a value.
  template <typename Duration>
  std::optional<T> receive_for(Duration timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [this] { return closed_ || !queue_.empty(); });
    return pop_locked();
  }

  // Never waits.
  std::optional<T> try_receive() {
    std::lock_guard lock(mutex_);
    return pop_locked();
  }

  // Closed and drained: nothing more will come.
  bool is_finished() {
    std::lock_guard lock(mutex_);
    return closed_ && queue_.empty();
  }

  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

 private:
  std::optional<T> pop_locked() {
    if (queue_.empty()) {
      return std::nullopt;
    }
    T value = std::move(queue_.front());
    queue_.pop_front();
    return value;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
};

}  // namespace halvory
