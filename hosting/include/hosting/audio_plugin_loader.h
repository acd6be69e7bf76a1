#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "hosting/abstract_plugin_instance.h"

namespace vorrand::vexal {

// Holds every mounted instance, hosted or built-in, under its model plugin-slot id, and the
// format manager hosted plugins are created with. UI thread only.
class AudioPluginLoader {
 public:
  AudioPluginLoader();

  juce::AudioPluginFormatManager& GetPluginFormatManager() { return formats_; }
  // Replaces (and releases) an instance already under the id.
  void LoadPlugin(std::uint64_t slot_id, std::shared_ptr<AbstractPluginInstance> instance);
  void UnloadPlugin(std::uint64_t slot_id);
  void UnloadAllPlugins() { instances_.clear(); }
  void PrepareAllPluginsForPlayback(double sample_rate, int channel_count, int block_size);
  std::vector<std::shared_ptr<AbstractPluginInstance>> GetLoadedPlugins() const;
  std::shared_ptr<AbstractPluginInstance> GetLoadedPlugin(std::uint64_t slot_id) const;
  const std::unordered_map<std::uint64_t, std::shared_ptr<AbstractPluginInstance>>&
  GetLoadedPluginPairs() const {
    return instances_;
  }

 private:
  juce::AudioPluginFormatManager formats_;
  std::unordered_map<std::uint64_t, std::shared_ptr<AbstractPluginInstance>> instances_;
};

}  // namespace vorrand::vexal
