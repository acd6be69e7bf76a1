#include "viewmodels/TickPace.h"

#include <algorithm>
#include <cmath>

namespace vorrand::vexal {

void TickPace::SetRefreshRate(double rate) {
  refresh_.SetRate(rate);
  // Rounded up, so that an idle tick always finds a refresh due.
  idle_interval_ =
      rate > 0 ? std::max(busy_interval, static_cast<int>(std::ceil(1000 / rate))) : busy_interval;
}

void TickPace::Follow(bool busy) {
  const int interval = busy ? busy_interval : idle_interval_;
  if (interval != interval_) {
    interval_ = interval;
    emit intervalChanged(interval);
  }
}

}  // namespace vorrand::vexal
