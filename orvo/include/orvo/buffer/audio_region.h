#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvo {

// One stereo frame. The renderer's blocks are lists of frames.
struct AudioFrame {
  float l = 0.0f;
  float r = 0.0f;

  friend bool operator==(const AudioFrame&, const AudioFrame&) = default;
};

using PositionInSeconds = double;
using PositionInSamples = std::uint64_t;

// Converts to an unsigned frame count the way a saturating cast does: NaN and negative values
// give 0, values beyond the range give the largest count.
inline PositionInSamples saturate_to_samples(double value) {
  if (!(value > 0.0)) {
    return 0;
  }
  if (value >= 18446744073709551616.0) {  // 2^64
    return std::numeric_limits<PositionInSamples>::max();
  }
  return static_cast<PositionInSamples>(value);
}

// step × round(position ÷ step), the rounded quotient saturated to an unsigned count.
inline PositionInSamples quantize(PositionInSamples position, PositionInSamples step) {
  return step *
         saturate_to_samples(std::round(static_cast<double>(position) / static_cast<double>(step)));
}

// A span of time on the engine's side, in seconds.
struct AudioRegion {
  PositionInSeconds start = 0.0;
  PositionInSeconds end = 0.0;
};

}  // namespace orvo
