#include "orvo/plugin/plugin_mounting_coordinator.h"

#include "orvo/engine/audio_renderer.h"

namespace orvo {

namespace {

OutputStrip* strip_for(AudioRenderer& renderer, std::optional<std::size_t> channel) {
  if (!channel) {
    return &renderer.master_output();
  }
  return renderer.output_at_index(*channel);
}

}  // namespace

PluginMountingCoordinator::AudioThreadPeer::AudioThreadPeer(std::shared_ptr<CommandRing> commands,
                                                            std::shared_ptr<HandleRing> returned)
    : commands_(std::move(commands)), returned_(std::move(returned)) {}

void PluginMountingCoordinator::AudioThreadPeer::count_placement(void* handle, int change) {
  for (std::size_t i = 0; i < placement_count_; ++i) {
    if (placements_[i].first == handle) {
      placements_[i].second += change;
      return;
    }
  }
  placements_[placement_count_++] = {handle, change};
}

void PluginMountingCoordinator::AudioThreadPeer::process(AudioRenderer& renderer) {
  MountingCommand command;
  while (commands_->pop(command)) {
    std::visit([&](const auto& c) { apply(renderer, c); }, command);
  }
}

void PluginMountingCoordinator::AudioThreadPeer::give_back(void* handle) {
  if (handle != nullptr) {
    returned_->push(handle);  // a full ring loses it: it is neither destroyed nor reported
  }
}

void PluginMountingCoordinator::AudioThreadPeer::apply(AudioRenderer& renderer,
                                                       const mounting_command::Mount& command) {
  if (OutputStrip* strip = strip_for(renderer, command.channel);
      strip != nullptr && command.slot < plugin_slots_per_strip) {
    give_back(strip->update_plugin_handle(command.slot, command.handle));
  }
}

void PluginMountingCoordinator::AudioThreadPeer::apply(AudioRenderer& renderer,
                                                       const mounting_command::Unmount& command) {
  if (OutputStrip* strip = strip_for(renderer, command.channel);
      strip != nullptr && command.slot < plugin_slots_per_strip) {
    give_back(strip->update_plugin_handle(command.slot, nullptr));
  }
}

void PluginMountingCoordinator::AudioThreadPeer::apply(
    AudioRenderer& renderer, const mounting_command::UpdateSlotLayout& command) {
  for (std::size_t s = 0; s <= max_output_channels; ++s) {
    OutputStrip& strip = s < max_output_channels
                             ? *renderer.output_at_index(s)
                             : static_cast<OutputStrip&>(renderer.master_output());
    for (std::size_t k = 0; k < plugin_slots_per_strip; ++k) {
      const PluginLayoutEntry& entry = command.entries[s * plugin_slots_per_strip + k];
      strip.plugin_slots()[k].set_bypassed(entry.bypassed);
      if (entry.handle != nullptr) {
        count_placement(entry.handle, +1);
      }
      if (void* previous = strip.update_plugin_handle(k, entry.handle)) {
        count_placement(previous, -1);
      }
    }
  }
  // A handle taken out and placed nowhere nets -1; one that only moved nets 0.
  for (std::size_t i = 0; i < placement_count_; ++i) {
    if (placements_[i].second == -1) {
      give_back(placements_[i].first);
    }
  }
  placement_count_ = 0;
}

PluginMountingCoordinator::PluginMountingCoordinator()
    : commands_(std::make_shared<CommandRing>(ring_capacity)),
      returned_(std::make_shared<HandleRing>(ring_capacity)) {}

std::optional<void*> PluginMountingCoordinator::take_returned_handle() {
  void* handle = nullptr;
  if (returned_->pop(handle)) {
    return handle;
  }
  return std::nullopt;
}

}  // namespace orvo
