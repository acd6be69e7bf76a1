/*
 * Keeps the loaded plugin instances by slot id and owns the JUCE format manager used to create
 * plugins. Ownership is shared, so unloading drops only the reference held here.
 */
#include "hosting/audio_plugin_loader.h"

namespace vorrand::vexal {

AudioPluginLoader::AudioPluginLoader() {
  juce::MessageManager::getInstance();  // hosted plugins expect one to exist
  formats_.addDefaultFormats();
}

void AudioPluginLoader::LoadPlugin(std::uint64_t slot_id,
                                   std::shared_ptr<AbstractPluginInstance> instance) {
  // Loading into an occupied slot replaces its instance.
  instances_[slot_id] = std::move(instance);
}

void AudioPluginLoader::UnloadPlugin(std::uint64_t slot_id) {
  instances_.erase(slot_id);
}

void AudioPluginLoader::PrepareAllPluginsForPlayback(double sample_rate, int channel_count,
                                                     int block_size) {
  for (auto& [id, instance] : instances_) {
    // Instances are used without a null test, so a slot must hold a real one.
    instance->Prepare(sample_rate, channel_count, block_size);
  }
}

// The copies share ownership, so an instance in the returned list outlives an unload.
std::vector<std::shared_ptr<AbstractPluginInstance>> AudioPluginLoader::GetLoadedPlugins() const {
  std::vector<std::shared_ptr<AbstractPluginInstance>> loaded;
  for (const auto& [id, instance] : instances_) {
    loaded.push_back(instance);
  }
  return loaded;
}

std::shared_ptr<AbstractPluginInstance> AudioPluginLoader::GetLoadedPlugin(
    std::uint64_t slot_id) const {
  auto it = instances_.find(slot_id);
  return it == instances_.end() ? nullptr : it->second;
}

}  // namespace vorrand::vexal
