#pragma once

#include <atomic>
#include <string>

namespace vorrand::vexal {

// One parameter of a built-in effect. The value is read on the audio thread and written on the
// UI thread, so it is a single atomic.
class AudioPluginParameter {
 public:
  AudioPluginParameter(std::string name, std::string unit, double default_value, double minimum,
                       double maximum);
  // An on/off parameter: on is 1.0, off is -1.0.
  AudioPluginParameter(std::string name, bool on);
  AudioPluginParameter(const AudioPluginParameter& other);
  AudioPluginParameter& operator=(const AudioPluginParameter& other);

  const std::string& name() const { return name_; }
  const std::string& unit() const { return unit_; }
  double default_value() const { return default_value_; }
  double minimum() const { return minimum_; }
  double maximum() const { return maximum_; }
  bool is_boolean() const { return is_boolean_; }
  double value() const { return value_.load(std::memory_order_relaxed); }
  // Stores the value clamped to the range.
  void set_value(double value);

 private:
  std::string name_;
  std::string unit_;
  double default_value_;
  double minimum_;
  double maximum_;
  bool is_boolean_;
  std::atomic<double> value_;
};

}  // namespace vorrand::vexal
