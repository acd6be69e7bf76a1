/*
 * Arithmetic on time spans given by two bounds; each method answers a new value and leaves the
 * region unchanged. Adding the result of a.offset_to(b) to b with plus_offset gives a again, up to
 * rounding.
 */
#include "kelto/models/audio_region.h"

namespace kelto::models {

bool AudioRegion::encloses_time(double t) const {
  return from_sec <= t && t <= to_sec;
}

bool AudioRegion::encloses_region(const AudioRegion& r) const {
  return from_sec <= r.from_sec && r.from_sec <= to_sec && from_sec <= r.to_sec &&
         r.to_sec <= to_sec;
}

// The bounds do not count, unlike in the encloses tests: 0 to 5 and 5 to 8 touch but do not
// intersect.
bool AudioRegion::intersects(const AudioRegion& r) const {
  return !(from_sec >= r.to_sec) && !(r.from_sec >= to_sec);
}

std::pair<double, double> AudioRegion::offset_to(const AudioRegion& r) const {
  return {from_sec - r.from_sec, to_sec - r.to_sec};
}

AudioRegion AudioRegion::plus_offset(double from_delta, double to_delta) const {
  return {from_sec + from_delta, to_sec + to_delta};
}

AudioRegion AudioRegion::minus_offset(double from_delta, double to_delta) const {
  return {from_sec - from_delta, to_sec - to_delta};
}

AudioRegion AudioRegion::shift_by(double t) const {
  return {from_sec + t, to_sec + t};
}

// Expects a cut that overlaps the region. 0 to 10 cut by 3 to 6 leaves 0 to 3 and 6 to 10; cut by
// 0 to 6 it leaves only the part after, as empty parts are not set.
RegionSplit AudioRegion::split_by(const AudioRegion& cut) const {
  RegionSplit parts;
  if (cut.from_sec - from_sec > 0 && cut.from_sec >= 0 && from_sec >= 0) {
    parts.before = AudioRegion{from_sec, cut.from_sec};
  }
  if (to_sec - cut.to_sec > 0 && to_sec >= 0 && cut.to_sec >= 0) {
    parts.after = AudioRegion{cut.to_sec, to_sec};
  }
  return parts;
}

// A region of zero length passes; a NaN bound fails, since comparisons with it are false.
bool AudioRegion::validate() const {
  return from_sec >= 0 && to_sec >= 0 && to_sec - from_sec >= 0;
}

}  // namespace kelto::models
