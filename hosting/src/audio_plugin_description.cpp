/*
 * Adapts a JUCE plugin description to the host's description interface and can turn itself into a
 * running instance. Text fields are converted to std::string on every call. The id handed out here
 * is later given back to PortableIdMatches when a plugin is looked up, so both directions go
 * through JUCE's identifier functions.
 */
#include "hosting/audio_plugin_description.h"

#include <cstdio>

#include "hosting/audio_plugin_instance.h"
#include "hosting/audio_plugin_loader.h"

namespace vorrand::vexal {

std::string AudioPluginDescription::GetPortableId() const {
  return description_.createIdentifierString().toStdString();
}

// JUCE decides the match, which is looser than comparing with GetPortableId: it tests the end of
// the string and ignores case.
bool AudioPluginDescription::PortableIdMatches(const std::string& id) const {
  return description_.matchesIdentifierString(juce::String::fromUTF8(id.c_str()));
}

std::string AudioPluginDescription::GetName() const {
  return description_.name.toStdString();
}

std::string AudioPluginDescription::GetFormatName() const {
  return description_.pluginFormatName.toStdString();
}

std::string AudioPluginDescription::GetCategory() const {
  return description_.category.toStdString();
}

std::string AudioPluginDescription::GetManufacturerName() const {
  return description_.manufacturerName.toStdString();
}

std::string AudioPluginDescription::GetVersion() const {
  return description_.version.toStdString();
}

std::string AudioPluginDescription::GetNameLowercase() const {
  return description_.name.toLowerCase().toStdString();
}

std::string AudioPluginDescription::GetManufacturerNameLowercase() const {
  return description_.manufacturerName.toLowerCase().toStdString();
}

// Returns null when JUCE cannot create the plugin, so callers must test the result. On success the
// wrapper is already prepared with the given sizes and can process at once.
std::unique_ptr<AbstractPluginInstance> AudioPluginDescription::CreatePluginInstance(
    AudioPluginLoader& loader, double sample_rate, int channel_count, int block_size) const {
  juce::String error;
  auto plugin = loader.GetPluginFormatManager().createPluginInstance(description_, sample_rate,
                                                                     block_size, error);
  if (plugin == nullptr) {
    std::printf("[ERROR] failed to create plugin instance for '%s': %s\n",
                description_.name.toRawUTF8(), error.toRawUTF8());
    std::fflush(stdout);
    return nullptr;
  }
  auto instance = std::make_unique<AudioPluginInstance>(std::move(plugin));
  instance->Prepare(sample_rate, channel_count, block_size);
  return instance;
}

}  // namespace vorrand::vexal
