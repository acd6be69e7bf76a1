/*
 * Built-in gain that multiplies every sample by one factor, with an optional sign flip. It keeps
 * nothing between blocks and reads its parameters in each one, so it needs no preparation and
 * takes any channel count.
 */
#include "hosting/bundled_gain_instance.h"
#include "hosting/bundled_effect_description.h"
#include "orvo.h"

namespace vorrand::vexal {

BundledGainInstance::BundledGainInstance()
    : BundledEffectInstance({{"Amount", " dB", 0, -96, 24}, {"Inverse Polarity", false}}) {}

std::shared_ptr<BundledEffectDescription> BundledGainInstance::CreatePluginDescription() {
  return std::make_shared<BundledEffectDescription>("HalvoryFX:Gain", "Gain", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledGainInstance::GetPluginDescription() const {
  return CreatePluginDescription();
}

void BundledGainInstance::Process(float* samples, int channel_count, int frame_count) {
  float gain = orvo_decibel_to_magnitude(static_cast<float>(ParameterValue(0)));
  // The switch is stored as 1.0 or -1.0, so its sign decides.
  if (ParameterValue(1) >= 0.0) {
    gain = -gain;  // "Inverse Polarity" on
  }
  // Channels need no separation: 512 stereo frames are simply 1024 samples.
  const int count = frame_count * channel_count;
  for (int i = 0; i < count; ++i) {
    samples[i] *= gain;
  }
}

}  // namespace vorrand::vexal
