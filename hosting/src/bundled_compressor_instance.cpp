/*
 * Built-in compressor that runs interleaved audio sample by sample through a JUCE compressor and
 * then applies makeup gain. Prepare must come before Process, because it sets the channel count
 * and the compressor's state. Changed parameters are picked up at the start of a block.
 */
#include "hosting/bundled_compressor_instance.h"
#include "hosting/bundled_effect_description.h"
#include "orvo.h"

namespace vorrand::vexal {

// Each row gives name, unit, default, minimum and maximum. Row positions are the indices used
// below and the order of the saved state, so moving a row changes both.
BundledCompressorInstance::BundledCompressorInstance()
    : BundledEffectInstance({{"Threshold", " dB", -20, -50, 0},
                             {"Ratio", ":1", 2, 1, 30},
                             {"Attack", " ms", 10, 0, 300},
                             {"Release", " ms", 250, 0, 300},
                             {"Makeup Gain", " dB", 5, -24, 24}}) {}

std::shared_ptr<BundledEffectDescription> BundledCompressorInstance::CreatePluginDescription() {
  // The id must equal the one tested in BundledEffectDescription::CreatePluginInstance.
  return std::make_shared<BundledEffectDescription>("HalvoryFX:Compressor", "Compressor", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledCompressorInstance::GetPluginDescription() const {
  return CreatePluginDescription();
}

void BundledCompressorInstance::Prepare(double sample_rate, int channel_count, int block_size) {
  channel_count_ = channel_count;
  compressor_.prepare({sample_rate, static_cast<juce::uint32>(std::max(block_size, 1)),
                       static_cast<juce::uint32>(std::max(channel_count, 1))});
  ApplyParametersNow();
}

void BundledCompressorInstance::ApplyParameters() {
  compressor_.setThreshold(static_cast<float>(ParameterValue(0)));
  compressor_.setRatio(static_cast<float>(ParameterValue(1)));
  compressor_.setAttack(static_cast<float>(ParameterValue(2)));
  compressor_.setRelease(static_cast<float>(ParameterValue(3)));
}

void BundledCompressorInstance::Process(float* samples, int channel_count, int frame_count) {
  // The compressor keeps state for each prepared channel, so a block with another channel count
  // passes through unchanged.
  if (channel_count != channel_count_) {
    return;
  }
  ApplyPendingParameters();
  // Makeup gain is not a setting of the JUCE compressor, so it is read here once per block.
  const float makeup = orvo_decibel_to_magnitude(static_cast<float>(ParameterValue(4)));
  for (int frame = 0; frame < frame_count; ++frame) {
    for (int channel = 0; channel < channel_count; ++channel) {
      float& sample = samples[frame * channel_count + channel];
      sample = compressor_.processSample(channel, sample) * makeup;
    }
  }
}

}  // namespace vorrand::vexal
