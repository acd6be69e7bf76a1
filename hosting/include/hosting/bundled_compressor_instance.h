/*
 * Declares the built-in effect that compresses a strip's interleaved block in place and then
 * applies makeup gain, taking its settings from the base class's parameter list.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "hosting/bundled_effect_instance.h"

namespace vorrand::vexal {

class BundledEffectDescription;

// Compressor over juce::dsp::Compressor, with a makeup gain after it.
class BundledCompressorInstance final : public BundledEffectInstance {
 public:
  BundledCompressorInstance();
  static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();
  std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
  QSize EditorSize() const override { return {400, 190}; }
  void Prepare(double sample_rate, int channel_count, int block_size) override;
  void Process(float* samples, int channel_count, int frame_count) override;
  // Clears the envelope the compressor has followed so far; threshold, ratio and times stay as
  // last set.
  void Reset() override { compressor_.reset(); }

 private:
  void ApplyParameters() override;
  juce::dsp::Compressor<float> compressor_;
  int channel_count_ = 0;
};

}  // namespace vorrand::vexal
