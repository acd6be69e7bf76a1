#pragma once

#include "hosting/audio_plugin_loader.h"
#include "hosting/audio_plugin_scanner.h"
#include "kelto.h"

namespace vorrand::vexal {

// What the effect-slot lists and the plugin catalogue's list read from the project view: the
// project model, the loaded plugin instances and the catalogue. The project view implements it
// beside its QObject base and announces finished scans with a `pluginScanFinished()` signal.
class PluginHostProject {
 public:
  virtual ~PluginHostProject() = default;
  virtual KeltoController* GetModel() = 0;
  virtual AudioPluginLoader& GetPluginLoader() = 0;
  virtual const AudioPluginScanner& GetPluginScanner() = 0;
};

}  // namespace vorrand::vexal
