/*
 * Declares a built-in effect with no DSP object: it adds no members to the base's parameters, so
 * blocks can be processed without preparation.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "hosting/bundled_effect_instance.h"

namespace vorrand::vexal {

class BundledEffectDescription;

// A plain gain with an optional polarity inversion.
class BundledGainInstance final : public BundledEffectInstance {
 public:
  BundledGainInstance();
  static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();
  std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
  QSize EditorSize() const override { return {400, 100}; }
  void Prepare(double, int, int) override {}
  void Process(float* samples, int channel_count, int frame_count) override;
  // No member holds sample history between blocks, so there is nothing to clear.
  void Reset() override {}
};

}  // namespace vorrand::vexal
