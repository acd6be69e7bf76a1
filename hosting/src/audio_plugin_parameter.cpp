/*
 * Holds one effect parameter with its name, unit, range and current value. The value is atomic, so
 * one thread can set it while another reads it; the other fields have no such protection.
 */
#include "hosting/audio_plugin_parameter.h"

#include <algorithm>
#include <cmath>

namespace vorrand::vexal {

AudioPluginParameter::AudioPluginParameter(std::string name, std::string unit, double default_value,
                                           double minimum, double maximum)
    : name_(std::move(name)),
      unit_(std::move(unit)),
      default_value_(default_value),
      minimum_(minimum),
      maximum_(maximum),
      is_boolean_(false),
      value_(default_value) {}

AudioPluginParameter::AudioPluginParameter(std::string name, bool on)
    : AudioPluginParameter(std::move(name), "", on ? 1.0 : -1.0, -1.0, 1.0) {
  // A switch is stored as 1.0 for on and -1.0 for off, so it fits the same range handling as other
  // parameters.
  is_boolean_ = true;
}

// Written out because an atomic member cannot be copied; its value is read and stored anew.
AudioPluginParameter::AudioPluginParameter(const AudioPluginParameter& other)
    : name_(other.name_),
      unit_(other.unit_),
      default_value_(other.default_value_),
      minimum_(other.minimum_),
      maximum_(other.maximum_),
      is_boolean_(other.is_boolean_),
      value_(other.value()) {}

AudioPluginParameter& AudioPluginParameter::operator=(const AudioPluginParameter& other) {
  name_ = other.name_;
  unit_ = other.unit_;
  default_value_ = other.default_value_;
  minimum_ = other.minimum_;
  maximum_ = other.maximum_;
  is_boolean_ = other.is_boolean_;
  value_.store(other.value());
  return *this;
}

void AudioPluginParameter::set_value(double value) {
  if (std::isnan(value)) {
    return;  // not a value a parameter can hold
  }
  // Values outside the range stop at its ends: 30 in a range of -24 to 24 becomes 24.
  value_.exchange(std::clamp(value, minimum_, maximum_));
}

}  // namespace vorrand::vexal
