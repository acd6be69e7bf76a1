#pragma once

#include <cstdint>

namespace vorrand::vexal {

// What a pause search looks for (ProjectSession::FindPauses) and what its pauses become.
struct PauseSearch {
  double threshold_db = -45;   // dBFS
  double min_pause = 1.0;      // seconds
  double keep = 0.5;           // seconds each pause becomes
  std::int64_t track_id = -1;  // -1: every unmuted track together; else this track alone
};

// A stretch where the searched tracks stay below the threshold, with sound on either side.
struct Pause {
  double start = 0;   // seconds on the timeline
  double length = 0;  // seconds
  friend bool operator==(const Pause&, const Pause&) = default;
};

// The time shortening `pause` to `keep` saves (0 when it is not longer).
inline double time_saved(const Pause& pause, double keep) {
  return pause.length > keep ? pause.length - keep : 0.0;
}

}  // namespace vorrand::vexal
