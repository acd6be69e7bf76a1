/*
 * Applies plugin mounting commands to the output strips and reports handles that no slot uses any
 * more. Commands travel through one ring to AudioThreadPeer::process, which applies them in order;
 * the handles it takes out go back through a second ring and are picked up with
 * take_returned_handle. Both sides hold the rings by shared pointer, so a ring lasts as long as
 * either side needs it.
 */
#include "orvo/plugin/plugin_mounting_coordinator.h"

#include "orvo/engine/audio_renderer.h"

namespace orvo {

namespace {

// No channel means the master strip; the callers check the pointer for nullptr before use.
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

void PluginMountingCoordinator::AudioThreadPeer::note_taken_out(void* handle) {
  if (handle == nullptr) {
    return;
  }
  // A handle taken from several slots by one command is noted once, otherwise give_back_unmounted
  // would push it twice.
  for (std::size_t i = 0; i < taken_out_count_; ++i) {
    if (taken_out_[i] == handle) {
      return;
    }
  }
  taken_out_[taken_out_count_++] = handle;
}

void PluginMountingCoordinator::AudioThreadPeer::give_back_unmounted(
    const AudioRenderer& renderer) {
  // A handle may sit in several slots; only when it left the last one can the host destroy it.
  for (std::size_t i = 0; i < taken_out_count_; ++i) {
    if (!renderer.holds_plugin(taken_out_[i])) {
      give_back(taken_out_[i]);
    }
  }
  taken_out_count_ = 0;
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
    note_taken_out(strip->update_plugin_handle(command.slot, command.handle));
    give_back_unmounted(renderer);
  }
}

void PluginMountingCoordinator::AudioThreadPeer::apply(AudioRenderer& renderer,
                                                       const mounting_command::Unmount& command) {
  if (OutputStrip* strip = strip_for(renderer, command.channel);
      strip != nullptr && command.slot < plugin_slots_per_strip) {
    note_taken_out(strip->update_plugin_handle(command.slot, nullptr));
    give_back_unmounted(renderer);
  }
}

void PluginMountingCoordinator::AudioThreadPeer::apply(
    AudioRenderer& renderer, const mounting_command::UpdateSlotLayout& command) {
  // The index one past the last channel stands for the master strip, so its entries come last in
  // the layout.
  for (std::size_t s = 0; s <= max_output_channels; ++s) {
    OutputStrip& strip = s < max_output_channels
                             ? *renderer.output_at_index(s)
                             : static_cast<OutputStrip&>(renderer.master_output());
    for (std::size_t k = 0; k < plugin_slots_per_strip; ++k) {
      // With four slots per strip, slot 1 of channel 2 reads entry 2 * 4 + 1 = 9.
      const PluginLayoutEntry& entry = command.entries[s * plugin_slots_per_strip + k];
      strip.plugin_slots()[k].set_bypassed(entry.bypassed);
      note_taken_out(strip.update_plugin_handle(k, entry.handle));
    }
  }
  // Runs after every slot is set: a plugin moved from slot 0 to slot 3 is noted as taken out at
  // slot 0, and checking at that point would return it although the layout mounts it again.
  give_back_unmounted(renderer);
}

PluginMountingCoordinator::PluginMountingCoordinator()
    : commands_(std::make_shared<CommandRing>(ring_capacity)),
      returned_(std::make_shared<HandleRing>(ring_capacity)) {}

// Pops from the same ring as AudioThreadPeer::process, so a command taken here is no longer
// applied there.
std::optional<MountingCommand> PluginMountingCoordinator::take_unapplied_command() {
  MountingCommand command;
  if (commands_->pop(command)) {
    return command;
  }
  return std::nullopt;
}

std::optional<void*> PluginMountingCoordinator::take_returned_handle() {
  void* handle = nullptr;
  if (returned_->pop(handle)) {
    return handle;
  }
  return std::nullopt;
}

}  // namespace orvo
