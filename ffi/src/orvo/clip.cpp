#include "orvo.h"
#include "orvo/signals/region_envelope.h"

extern "C" {

double orvo_region_envelope_calculate_gain(double time, double playback_start, double playback_stop,
                                           double fade_in_end, double fade_out_start) {
  return orvo::RegionEnvelope::calculate_gain_at(time, playback_start, playback_stop, fade_in_end,
                                                 fade_out_start);
}

}  // extern "C"
