/*
 * Built-in noise gate that runs interleaved audio sample by sample through a JUCE gate. Prepare
 * sets the channel count and applies the parameters, and Process then picks up later changes at
 * the start of a block.
 */
#include "hosting/bundled_noise_gate_instance.h"
#include "hosting/bundled_effect_description.h"

namespace vorrand::vexal {

// Rows are name, unit, default, minimum and maximum; their order fixes both the indices in
// ApplyParameters and the layout of the saved state.
BundledNoiseGateInstance::BundledNoiseGateInstance()
    : BundledEffectInstance({{"Threshold", " dB", -40, -90, 0},
                             {"Ratio", ":1", 10, 1, 100},
                             {"Attack", " ms", 200, 0, 500},
                             {"Release", " ms", 1000, 0, 1500}}) {}

std::shared_ptr<BundledEffectDescription> BundledNoiseGateInstance::CreatePluginDescription() {
  return std::make_shared<BundledEffectDescription>("HalvoryFX:NoiseGate", "Noise Gate", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledNoiseGateInstance::GetPluginDescription() const {
  return CreatePluginDescription();
}

void BundledNoiseGateInstance::Prepare(double sample_rate, int channel_count, int block_size) {
  channel_count_ = channel_count;
  gate_.prepare({sample_rate, static_cast<juce::uint32>(std::max(block_size, 1)),
                 static_cast<juce::uint32>(std::max(channel_count, 1))});
  // Preparing is not a parameter change, so the values are applied directly instead of waiting for
  // a new generation.
  ApplyParametersNow();
}

void BundledNoiseGateInstance::ApplyParameters() {
  gate_.setThreshold(static_cast<float>(ParameterValue(0)));
  gate_.setRatio(static_cast<float>(ParameterValue(1)));
  gate_.setAttack(static_cast<float>(ParameterValue(2)));
  gate_.setRelease(static_cast<float>(ParameterValue(3)));
}

void BundledNoiseGateInstance::Process(float* samples, int channel_count, int frame_count) {
  // The gate holds state for the prepared channels only, so other layouts pass through unchanged.
  // The frame count needs no test, because no block buffer is involved.
  if (channel_count != channel_count_ || channel_count == 0) {
    return;
  }
  ApplyPendingParameters();
  for (int frame = 0; frame < frame_count; ++frame) {
    for (int channel = 0; channel < channel_count; ++channel) {
      float& sample = samples[frame * channel_count + channel];
      sample = gate_.processSample(channel, sample);
    }
  }
}

}  // namespace vorrand::vexal
