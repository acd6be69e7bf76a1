/*
 * Builds the list of usable effect plugins and starts the scans that refresh it. Scanning is left
 * to a separate program run through an IPC dispatcher; Update polls for its news and then reads
 * the known-plugins file again. CollectPluginList combines the entries from that file with the
 * bundled effects in descriptions_, which also serves the lookup by id.
 */
#include "hosting/audio_plugin_scanner.h"

#include <unistd.h>

#include "halvory/log.h"
#include "hosting/audio_plugin_description.h"
#include "hosting/bundled_effect_description.h"
#include "hosting/bundled_effects.h"

namespace vorrand::vexal {

namespace {

std::string describe(const juce::PluginDescription& plugin) {
  return (plugin.name + " by " + plugin.manufacturerName).toStdString();
}

}  // namespace

AudioPluginScanner::AudioPluginScanner(std::string known_plugins_path)
    : known_plugins_path_(std::move(known_plugins_path)),
      dispatcher_(tavrin_ipc_dispatcher_create(), &tavrin_ipc_dispatcher_release) {
  juce::MessageManager::getInstance();
  formats_.addDefaultFormats();
  // Reading the stored file here makes a list available before any scan has run.
  CollectPluginList(known_plugins_path_);
}

void AudioPluginScanner::CollectPluginList(const std::string& known_plugins_path) {
  // A missing or malformed file gives null, and the entries already in known_plugins_ are then
  // kept.
  if (std::unique_ptr<juce::XmlElement> xml =
          juce::parseXML(juce::File(juce::String::fromUTF8(known_plugins_path.c_str())))) {
    known_plugins_.recreateFromXml(*xml);
  }
  // This runs again after each update, so old entries are cleared to avoid duplicates. Weak
  // references to them expire unless somebody else still owns them.
  descriptions_.clear();
  for (juce::AudioPluginFormat* format : formats_.getFormats()) {
    const std::string format_name = format->getName().toStdString();
    halvory::log_line("===== Supported audio plugin format found: " + format_name + " =====");
    // Asking format by format leaves out stored entries whose format is not registered here.
    for (const juce::PluginDescription& plugin : known_plugins_.getTypesForFormat(*format)) {
      if (plugin.isInstrument) {
        halvory::log_line(format_name + " plugin ignored: " + describe(plugin) +
                          " (Instruments are not supported)");
        continue;
      }
      descriptions_.push_back(std::make_shared<AudioPluginDescription>(plugin));
      halvory::log_line(format_name + " plugin added: " + describe(plugin));
    }
  }
  halvory::log_line("===== Plugin list collected =====");
  // The bundled effects are added on every rebuild, so they are listed even when no plugin file
  // exists.
  descriptions_.push_back(BundledCompressorInstance::CreatePluginDescription());
  descriptions_.push_back(BundledGainInstance::CreatePluginDescription());
  descriptions_.push_back(BundledLimiterInstance::CreatePluginDescription());
  descriptions_.push_back(BundledNoiseGateInstance::CreatePluginDescription());
}

// True means only that the command was sent, not that the scan succeeded. Update reads the path
// given to the constructor, so known_plugins_path must name the same file for results to show up.
bool AudioPluginScanner::ScanPlugins(const std::string& scanner_program,
                                     const std::string& known_plugins_path,
                                     const std::string& blacklist_path,
                                     const std::vector<std::string>& folders) {
  if (!dispatcher_ || ::access(scanner_program.c_str(), X_OK) != 0) {
    halvory::log_line("[ERROR] the plugin scanner cannot be started: " + scanner_program);
    return false;
  }
  // The two paths come first and the folders follow. The array only borrows the strings'
  // characters, so they must stay unchanged through the send.
  std::vector<const char*> arguments{known_plugins_path.c_str(), blacklist_path.c_str()};
  for (const std::string& folder : folders) {
    arguments.push_back(folder.c_str());
  }
  tavrin_ipc_dispatcher_send_command(dispatcher_.get(), scanner_program.c_str(), arguments.data(),
                                     arguments.size());
  return true;
}

void AudioPluginScanner::CancelPluginScan() {
  tavrin_ipc_dispatcher_cancel_command(dispatcher_.get());
}

// A null code means there is no news, and the list is left alone. Otherwise the list is rebuilt
// before the code is returned, and the caller's handle releases the update.
AudioPluginScanner::UpdateCode AudioPluginScanner::Update() {
  UpdateCode code(tavrin_ipc_dispatcher_update(dispatcher_.get()), &tavrin_update_release);
  if (code) {
    CollectPluginList(known_plugins_path_);
  }
  return code;
}

// The first match in list order wins, and an unknown id gives null.
std::shared_ptr<AbstractPluginDescription> AudioPluginScanner::GetPluginDescriptionById(
    const std::string& id) const {
  for (const auto& description : descriptions_) {
    if (description->PortableIdMatches(id)) {
      return description;
    }
  }
  return nullptr;
}

}  // namespace vorrand::vexal
