#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "hosting/abstract_plugin_description.h"

namespace vorrand::vexal {

// A hosted plugin's catalogue entry, over a copy of JUCE's description.
class AudioPluginDescription final : public AbstractPluginDescription {
 public:
  explicit AudioPluginDescription(juce::PluginDescription description)
      : description_(std::move(description)) {}

  const juce::PluginDescription& GetJuceDescription() const { return description_; }
  std::string GetPortableId() const override;
  bool PortableIdMatches(const std::string& id) const override;
  std::string GetName() const override;
  std::string GetFormatName() const override;
  std::string GetCategory() const override;
  std::string GetManufacturerName() const override;
  std::string GetVersion() const override;
  std::string GetNameLowercase() const override;
  std::string GetManufacturerNameLowercase() const override;
  // Creates the plugin synchronously and prepares it; prints the reason and answers none when
  // it cannot be created.
  std::unique_ptr<AbstractPluginInstance> CreatePluginInstance(AudioPluginLoader& loader,
                                                               double sample_rate,
                                                               int channel_count,
                                                               int block_size) const override;

 private:
  juce::PluginDescription description_;
};

}  // namespace vorrand::vexal
