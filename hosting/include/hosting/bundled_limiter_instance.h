/*
 * Declares the built-in limiter, which works on per-channel copies of the strip's interleaved
 * samples.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "hosting/bundled_effect_instance.h"

namespace vorrand::vexal {

class BundledEffectDescription;

// Limiter over juce::dsp::Limiter, de-interleaving into a buffer allocated by Prepare.
class BundledLimiterInstance final : public BundledEffectInstance {
 public:
  BundledLimiterInstance();
  static std::shared_ptr<BundledEffectDescription> CreatePluginDescription();
  std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
  QSize EditorSize() const override { return {400, 100}; }
  // Has to run before the first block: buffer_ starts with no channels and no samples, and sizing
  // it here keeps that allocation off the audio thread.
  void Prepare(double sample_rate, int channel_count, int block_size) override;
  void Process(float* samples, int channel_count, int frame_count) override;
  // Drops the limiter's envelope history but leaves its settings.
  void Reset() override { limiter_.reset(); }

 private:
  void ApplyParameters() override;
  juce::dsp::Limiter<float> limiter_;
  juce::AudioBuffer<float> buffer_;
  int channel_count_ = 0;
  int block_size_ = 0;
};

}  // namespace vorrand::vexal
