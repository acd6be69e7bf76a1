#pragma once

#include <memory>
#include <string>

namespace vorrand::vexal {

class AbstractPluginInstance;
class AudioPluginLoader;

// A kind of plugin the catalogue offers: a hosted LV2 or VST3 plugin or a built-in effect.
class AbstractPluginDescription {
 public:
  virtual ~AbstractPluginDescription() = default;

  // The id stored in the model's plugin slot.
  virtual std::string GetPortableId() const = 0;
  virtual bool PortableIdMatches(const std::string& id) const = 0;
  virtual std::string GetName() const = 0;
  virtual std::string GetFormatName() const = 0;
  virtual std::string GetCategory() const = 0;
  virtual std::string GetManufacturerName() const = 0;
  virtual std::string GetVersion() const = 0;
  virtual std::string GetNameLowercase() const = 0;
  virtual std::string GetManufacturerNameLowercase() const = 0;
  // A new instance, already prepared; none when it cannot be created. UI thread.
  virtual std::unique_ptr<AbstractPluginInstance> CreatePluginInstance(AudioPluginLoader& loader,
                                                                       double sample_rate,
                                                                       int channel_count,
                                                                       int block_size) const = 0;
};

}  // namespace vorrand::vexal
