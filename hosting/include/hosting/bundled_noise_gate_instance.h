/*
 * Declares the built-in noise gate, whose settings travel from the parameter list into JUCE's gate
 * through ApplyParameters.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "hosting/bundled_effect_instance.h"

namespace vorrand::vexal {

class BundledEffectDescription;

// Noise gate over juce::dsp::NoiseGate.
class BundledNoiseGateInstance final : public BundledEffectInstance {
 public:
  BundledNoiseGateInstance();
  static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();
  std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
  QSize EditorSize() const override { return {400, 160}; }
  void Prepare(double sample_rate, int channel_count, int block_size) override;
  void Process(float* samples, int channel_count, int frame_count) override;
  // Clears the level and envelope followers, so audio heard before the reset no longer decides
  // whether the gate is open.
  void Reset() override { gate_.reset(); }

 private:
  void ApplyParameters() override;
  juce::dsp::NoiseGate<float> gate_;
  int channel_count_ = 0;
};

}  // namespace vorrand::vexal
