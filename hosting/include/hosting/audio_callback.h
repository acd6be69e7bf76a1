#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <string>

#include "hosting/test_tone.h"

namespace vorrand::vexal {

// Forwards the audio device's events to four functions: about to start, one block, stopped and
// error. Blocks arrive on the device's real-time thread and go straight through, with the test
// tone added to the output while it plays.
class AudioCallback : public juce::AudioIODeviceCallback {
 public:
  using AboutToStart = std::function<void(double sample_rate, int block_size, int inputs,
                                          int outputs, int input_latency, int output_latency)>;
  using Process = std::function<void(const float* const* inputs, int input_count,
                                     float* const* outputs, int output_count, int samples)>;
  using Stopped = std::function<void()>;
  using Error = std::function<void(const std::string& message)>;

  AudioCallback(AboutToStart about_to_start, Process process, Stopped stopped, Error error)
      : about_to_start_(std::move(about_to_start)),
        process_(std::move(process)),
        stopped_(std::move(stopped)),
        error_(std::move(error)) {}
  AudioCallback(AudioCallback&&) = default;

  // UI thread. Plays the test tone on the current output.
  void PlayTestTone() { tone_->Play(); }

  void audioDeviceIOCallbackWithContext(const float* const* inputs, int input_count,
                                        float* const* outputs, int output_count, int samples,
                                        const juce::AudioIODeviceCallbackContext&) override {
    const juce::ScopedNoDenormals no_denormals;  // hosted plugins expect the host to set it
    process_(inputs, input_count, outputs, output_count, samples);
    tone_->AddTo(outputs, output_count, samples);
  }
  void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
  void audioDeviceStopped() override;
  void audioDeviceError(const juce::String& message) override;

 private:
  AboutToStart about_to_start_;
  Process process_;
  Stopped stopped_;
  Error error_;
  std::unique_ptr<TestTone> tone_ = std::make_unique<TestTone>();  // atomics do not move
};

}  // namespace vorrand::vexal
