/*
 * Lets a built-in effect sit in the same catalogue as scanned plugins by answering the common
 * description interface from three stored strings and fixed literals. The id also picks the effect
 * that CreatePluginInstance builds, so it has to be one that function knows.
 */
#pragma once

#include <string>

#include "hosting/abstract_plugin_description.h"

namespace vorrand::vexal {

// The catalogue entry of a built-in effect: format "Built-in", made by "Corvane".
class BundledEffectDescription final : public AbstractPluginDescription {
 public:
  BundledEffectDescription(std::string portable_id, std::string name, std::string version)
      : portable_id_(std::move(portable_id)),
        name_(std::move(name)),
        version_(std::move(version)) {}

  std::string GetPortableId() const override { return portable_id_; }
  // Compares whole strings, case included: an entry with id "a" rejects both "A" and "a1".
  bool PortableIdMatches(const std::string& id) const override { return id == portable_id_; }
  std::string GetName() const override { return name_; }
  std::string GetFormatName() const override { return "Built-in"; }
  std::string GetCategory() const override { return "Built-in Effect"; }
  // The same for every built-in effect, so in a list sorted by manufacturer they stand together,
  // ordered by name.
  std::string GetManufacturerName() const override { return "Corvane"; }
  std::string GetVersion() const override { return version_; }
  std::string GetNameLowercase() const override;
  std::string GetManufacturerNameLowercase() const override;
  // The effect whose id matches exactly, prepared; none for another id.
  std::unique_ptr<AbstractPluginInstance> CreatePluginInstance(AudioPluginLoader& loader,
                                                               double sample_rate,
                                                               int channel_count,
                                                               int block_size) const override;

 private:
  std::string portable_id_;
  std::string name_;
  std::string version_;
};

}  // namespace vorrand::vexal
