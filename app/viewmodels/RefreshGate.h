#pragma once

#include <chrono>

namespace vorrand::vexal {

// Lets the tick refresh what moves on its own (playhead, meters) at most `rate` times a second,
// on average exactly that often when the tick is faster; a rate of 0 refreshes on every tick.
// Nothing is gained by redrawing faster than the display shows, and drawing in software costs
// the CPU on every frame.
class RefreshGate {
 public:
  using Clock = std::chrono::steady_clock;

  void SetRate(double rate) {
    period_ =
        rate > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
            : Clock::duration::zero();
    next_ = Clock::time_point();
  }

  // Whether the tick at `now` refreshes.
  bool Due(Clock::time_point now) {
    if (now < next_) {
      return false;
    }
    next_ += period_;
    // After a stall, the next refresh is a period away rather than a burst to catch up.
    if (next_ <= now) {
      next_ = now + period_;
    }
    return true;
  }

 private:
  Clock::duration period_ = Clock::duration::zero();
  Clock::time_point next_;
};

}  // namespace vorrand::vexal
