#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelto/models/ids.h"

namespace kelto::models {

// One mounted plugin: which plugin type, its display name and its opaque saved state.
struct PluginSlot {
  PluginSlotId id{};
  std::string plugin_description_id{};
  std::string plugin_name{};
  std::vector<std::uint8_t> plugin_state;
  bool is_bypassed = false;

  friend bool operator==(const PluginSlot&, const PluginSlot&) = default;
};

inline constexpr std::size_t plugin_slot_count = 4;

// The four effect positions of a channel, each empty or naming a PluginSlot.
using PluginSlotArray = std::array<std::optional<PluginSlotId>, plugin_slot_count>;

}  // namespace kelto::models
