/*
 * Converts between linear magnitude, decibels and a 0 to 1 scale running from decibel_floor to 0
 * dB. Magnitude 0 maps to the floor and back, which keeps log10 away from zero.
 */
#include "orvo/signals/decibel.h"

#include <algorithm>
#include <cmath>

namespace orvo {

float magnitude_to_decibel(float magnitude) {
  return magnitude == 0.0f ? decibel_floor : 20.0f * std::log10(magnitude);
}

float decibel_to_magnitude(float decibel) {
  return decibel <= decibel_floor ? 0.0f : std::pow(10.0f, decibel / 20.0f);
}

float normalize_decibel(float decibel) {
  const float normalized = (decibel - decibel_floor) / -decibel_floor;
  // NaN is passed on explicitly, not left to clamp.
  return std::isnan(normalized) ? normalized : std::clamp(normalized, 0.0f, 1.0f);
}

float normalized_to_decibel(float normalized) {
  return normalized * -decibel_floor + decibel_floor;
}

float normalized_to_magnitude(float normalized) {
  return decibel_to_magnitude(normalized_to_decibel(normalized));
}

}  // namespace orvo
