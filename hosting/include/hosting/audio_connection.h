#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <string>
#include <vector>

#include "hosting/audio_callback.h"

namespace vorrand::vexal {

// The connection to the computer's audio devices: opens the default input and output (2 in,
// 2 out, 256 frames, 44100 Hz as far as the device accepts) and routes their events to the
// callback. No device is not an error. UI thread only.
class AudioConnection {
 public:
  explicit AudioConnection(AudioCallback callback);
  ~AudioConnection();
  AudioConnection(const AudioConnection&) = delete;
  AudioConnection& operator=(const AudioConnection&) = delete;

  std::vector<std::string> GetInputDevices();
  std::vector<std::string> GetOutputDevices();
  std::string GetSelectedInputDevice() const;
  std::string GetSelectedOutputDevice() const;
  void SetInputOutputDevices(const std::string& input, const std::string& output);
  void Stop() { devices_.closeAudioDevice(); }
  // The tone comes from our own callback: JUCE's test sound frees its buffer on the audio thread.
  void PlayTestSound() { callback_.PlayTestTone(); }
  // Blocks the device missed since it started, as far as the device reports them.
  int GetXRunCount() const { return devices_.getXRunCount(); }

 private:
  std::vector<std::string> DeviceNames(bool inputs);

  juce::AudioDeviceManager devices_;
  AudioCallback callback_;
};

}  // namespace vorrand::vexal
