/*
 * Describes a bundled effect and creates the matching instance from its portable id. The id
 * strings tested here must agree with those set in each effect's CreatePluginDescription.
 */
#include "hosting/bundled_effect_description.h"

#include <algorithm>
#include <cctype>

#include "hosting/bundled_effects.h"

namespace vorrand::vexal {

namespace {

std::string lowercase(std::string text) {
  // std::tolower accepts only unsigned char values or EOF, so the bytes are taken as unsigned to
  // keep non-ASCII ones from turning negative.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::string BundledEffectDescription::GetNameLowercase() const {
  return lowercase(name_);
}

std::string BundledEffectDescription::GetManufacturerNameLowercase() const {
  return lowercase(GetManufacturerName());
}

// The loader is unused, since bundled effects do not come from JUCE's format manager.
std::unique_ptr<AbstractPluginInstance> BundledEffectDescription::CreatePluginInstance(
    AudioPluginLoader&, double sample_rate, int channel_count, int block_size) const {
  std::unique_ptr<AbstractPluginInstance> instance;
  if (portable_id_ == "HalvoryFX:Compressor") {
    instance = std::make_unique<BundledCompressorInstance>();
  } else if (portable_id_ == "HalvoryFX:NoiseGate") {
    instance = std::make_unique<BundledNoiseGateInstance>();
  } else if (portable_id_ == "HalvoryFX:Limiter") {
    instance = std::make_unique<BundledLimiterInstance>();
  } else if (portable_id_ == "HalvoryFX:Gain") {
    instance = std::make_unique<BundledGainInstance>();
  }
  // An unknown id gives null; a known effect is prepared before it is returned.
  if (instance) {
    instance->Prepare(sample_rate, channel_count, block_size);
  }
  return instance;
}

}  // namespace vorrand::vexal
