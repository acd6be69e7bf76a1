#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosting/abstract_plugin_description.h"
#include "tavrin.h"

namespace vorrand::vexal {

// The catalogue of effects a plugin slot can hold: what the scanner program found, read from its
// known-plugins list, followed by the built-in effects. Scans run as a child process and are
// polled with Update from the UI thread.
class AudioPluginScanner {
 public:
  using UpdateCode = std::unique_ptr<std::uint32_t, decltype(&tavrin_update_release)>;

  explicit AudioPluginScanner(std::string known_plugins_path);

  void CollectPluginList(const std::string& known_plugins_path);
  // Whether a scan was handed to the runner: false without a runner or without the program.
  bool ScanPlugins(const std::string& scanner_program, const std::string& known_plugins_path,
                   const std::string& blacklist_path, const std::vector<std::string>& folders);
  void CancelPluginScan();
  // The scan's outcome once it has ended (the list is then read again), else none.
  UpdateCode Update();

  const std::vector<std::shared_ptr<AbstractPluginDescription>>& GetPluginDescriptions() const {
    return descriptions_;
  }
  std::shared_ptr<AbstractPluginDescription> GetPluginDescriptionById(const std::string& id) const;

 private:
  using Dispatcher = std::unique_ptr<TavrinIpcDispatcher, decltype(&tavrin_ipc_dispatcher_release)>;

  std::string known_plugins_path_;
  Dispatcher dispatcher_;
  juce::KnownPluginList known_plugins_;
  juce::AudioPluginFormatManager formats_;
  std::vector<std::shared_ptr<AbstractPluginDescription>> descriptions_;
};

}  // namespace vorrand::vexal
