#pragma once

#include <optional>
#include <utility>

namespace kelto::models {

struct RegionSplit;

// A span of time in seconds. Every test is written out exactly, negations included, so a
// comparison with NaN is false wherever it appears.
struct AudioRegion {
  double from_sec = 0.0;
  double to_sec = 0.0;

  double duration() const { return to_sec - from_sec; }
  bool encloses_time(double t) const;
  bool encloses_region(const AudioRegion& r) const;
  // Strict overlap: regions that only touch do not intersect.
  bool intersects(const AudioRegion& r) const;
  // The differences (from_sec - r.from_sec, to_sec - r.to_sec).
  std::pair<double, double> offset_to(const AudioRegion& r) const;
  AudioRegion plus_offset(double from_delta, double to_delta) const;
  AudioRegion minus_offset(double from_delta, double to_delta) const;
  AudioRegion shift_by(double t) const;
  // The parts of this region before and after `cut`, each present only when non-empty and
  // non-negative.
  RegionSplit split_by(const AudioRegion& cut) const;
  bool validate() const;

  friend bool operator==(const AudioRegion&, const AudioRegion&) = default;
};

// The parts of a region left on either side of a cut.
struct RegionSplit {
  std::optional<AudioRegion> before{};
  std::optional<AudioRegion> after{};
};

}  // namespace kelto::models
