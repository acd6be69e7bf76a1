#pragma once

#include <limits>
#include <optional>
#include <string>

namespace vorrand::vexal {

// What a normalised export aims at.
struct LoudnessTarget {
  double integrated_lufs = -16;
  double true_peak_dbtp = -1;
};

// EBU R128 figures; silence has an integrated loudness and peaks of minus infinity.
struct Loudness {
  static constexpr double none = -std::numeric_limits<double>::infinity();
  double integrated_lufs = none;
  double range_lu = 0;
  double true_peak_dbtp = none;
  double sample_peak_dbfs = none;
};

// The last measurement's or normalised export's findings: the mix as rendered, the file as
// written and read back (none for a measurement), the gain applied and the share of the 400 ms
// blocks in which the limiter lowered it.
struct LoudnessReport {
  Loudness mix;
  std::optional<Loudness> written;
  double gain_db = 0;
  bool limiter_engaged = false;
  double limited_fraction = 0;
};

// The master output's loudness during playback; minus infinity when silent or stopped.
struct LiveLoudness {
  double momentary_lufs = Loudness::none;
  double short_term_lufs = Loudness::none;
};

// "-16.0 LUFS integrated, -1.2 dBTP true peak, 5.3 LU range"; "silence" for silence.
std::string describe_loudness(const Loudness& loudness);

}  // namespace vorrand::vexal
