/*
 * Tracks a smoothed average level and a peak for each side. process feeds each block's mean
 * absolute value to push, which filters it into the average, finds the loudest average of the last
 * window_size_ blocks and moves the peak towards that. candidates_ serves as a ring of averages in
 * falling order, so the loudest sits at first_.
 */
#include "orvo/signals/level_meter.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

constexpr float smoothing = 0.01f;  // both filters move by 1 % per block

}  // namespace

void ChannelLevel::push(float mean) {
  const float average =
      smoothing * mean + (1.0f - smoothing) * average_state_.load(std::memory_order_relaxed);
  average_state_.store(average, std::memory_order_relaxed);
  const std::uint64_t block = window_size_ + pushed_++;
  const std::size_t capacity = candidates_.size();
  // Averages 0.5, 0.3, 0.2 followed by 0.3 leave 0.5, 0.3: the dropped ones are no larger than the
  // new one and would expire sooner.
  while (count_ > 0 &&
         candidates_[(first_ + count_ - 1) % capacity].value <= average) {  // never the largest
    --count_;
  }
  while (count_ > 0 && candidates_[first_].block + window_size_ <= block) {  // left the window
    first_ = (first_ + 1) % capacity;
    --count_;
  }
  candidates_[(first_ + count_) % capacity] = {block, average};
  ++count_;
  const float loudest = candidates_[first_].value;
  const float peak =
      (1.0f - smoothing) * peak_state_.load(std::memory_order_relaxed) + smoothing * loudest;
  peak_state_.store(peak, std::memory_order_relaxed);
  average_.store(average, std::memory_order_relaxed);
  peak_.store(peak, std::memory_order_relaxed);
}

LevelMeter::LevelMeter(std::uint32_t sample_rate, std::uint32_t buffer_size)
    : left_(window_size_for(sample_rate, buffer_size)),
      right_(window_size_for(sample_rate, buffer_size)) {}

std::size_t LevelMeter::window_size_for(std::uint32_t sample_rate, std::uint32_t buffer_size) {
  // The window is 0.4 seconds in blocks, rounded up: 48000 / 512 * 0.4 = 37.5 gives 38.
  const double blocks = std::ceil(static_cast<double>(sample_rate) / buffer_size * 0.4);
  return std::max<std::size_t>(1, static_cast<std::size_t>(blocks));
}

void LevelMeter::process(std::span<const AudioFrame> frames) {
  float left = 0.0f;
  float right = 0.0f;
  for (const AudioFrame& frame : frames) {
    left += std::abs(frame.l);
    right += std::abs(frame.r);
  }
  const auto count = static_cast<float>(frames.size());
  left_.push(left / count);
  right_.push(right / count);
}

}  // namespace orvo
