// The session's plugin slots and plugin scan. The model, the engine and the plugin loader must
// agree on every slot, and an instance lives until the engine hands it back.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "session/ProjectSession.h"
#include "session/TrackStateToEngine.h"

namespace vorrand::vexal {

namespace {

// Instances are prepared with these while no device has told the engine its own.
constexpr double fallback_sample_rate = 44100;
constexpr int fallback_block_size = 256;
constexpr int fallback_channel_count = 2;

}  // namespace

// Needs a description that is not null. Each value falls back on its own: a rate of 48000 with a
// block size of 0 gives 48000 and 256.
std::shared_ptr<AbstractPluginInstance> ProjectSession::CreateInstance(
    const std::shared_ptr<AbstractPluginDescription>& description) {
  const std::uint32_t rate = orvo_audio_engine_get_sample_rate(engine_);
  const std::uint32_t block = orvo_audio_engine_get_buffer_size(engine_);
  const int channels = orvo_audio_engine_get_master_output_channel_count(engine_);
  return description->CreatePluginInstance(
      loader_, rate != 0 ? rate : fallback_sample_rate,
      channels != 0 ? channels : fallback_channel_count,
      block != 0 ? static_cast<int>(block) : fallback_block_size);
}

// Translates a row into the two names a channel goes by: the engine uses the row index, the model
// the track id. An invalid result also carries -1 in both fields, just like the master, so callers
// must check valid first.
ProjectSession::Channel ProjectSession::ChannelOfRow(int row) const {
  if (row == -1) {
    return {true, -1, -1};
  }
  if (row < 0 ||
      static_cast<std::uint64_t>(row) >= kelto_controller_get_number_of_tracks(controller_)) {
    return {};
  }
  return {true, row,
          kelto_controller_get_track_id_at_index(controller_, static_cast<std::uint64_t>(row))};
}

std::int64_t ProjectSession::SlotIdAt(const Channel& channel, int slot) const {
  // Without the valid check, a row out of range would look up the master's slots, because its
  // track_id is -1 as well.
  if (!channel.valid || slot < 0) {
    return -1;
  }
  return kelto_controller_get_plugin_slot_id(controller_, channel.track_id,
                                             static_cast<std::uint64_t>(slot));
}

// Mounts in a fixed order: create the instance, let the model assign a slot id, mount in the
// engine, then file the instance in the loader. Each early return happens before the engine has
// been touched.
void ProjectSession::LoadPlugin(const std::string& plugin_id, int row, int slot) {
  const Channel channel = ChannelOfRow(row);
  if (!channel.valid || slot < 0 ||
      static_cast<std::uint64_t>(slot) >= orvo_get_plugin_slot_count_max_per_output_channel()) {
    return;
  }
  const auto description = scanner_.GetPluginDescriptionById(plugin_id);
  const auto instance = description ? CreateInstance(description) : nullptr;
  if (!instance) {
    return;
  }
  instance->ShowEditor();
  // The model stores this state along with the slot, so the project has the plugin's starting
  // settings from the outset.
  const std::vector<std::uint8_t> state = instance->GetPluginState();
  // Both ids start at -1, so one that the model leaves unset reads as none.
  std::int64_t new_slot_id = -1;
  std::int64_t replaced_slot_id = -1;
  kelto_controller_mount_plugin(controller_, channel.track_id, static_cast<std::uint64_t>(slot),
                                description->GetPortableId().c_str(),
                                description->GetName().c_str(), state.data(), state.size(),
                                &new_slot_id, &replaced_slot_id);
  if (new_slot_id < 0) {
    // The model refused the slot; the engine must not run what the project does not hold.
    instance->CloseEditor();
    return;
  }
  orvo_audio_engine_mount_plugin_at_slot(engine_, channel.index, static_cast<std::uint64_t>(slot),
                                         instance.get());
  // The loader's reference alone is not enough, since unloading gives it up while the audio thread
  // may still run the plugin. An instance the engine did not take needs no such hold.
  if (orvo_audio_engine_is_plugin_mounted(engine_, instance.get())) {
    KeepMountedPluginAlive(instance);
  }
  // The slot may have held a bypassed plugin; the new one starts as the model says.
  orvo_audio_engine_bypass_plugin_at_slot(
      engine_, channel.index, static_cast<std::uint64_t>(slot),
      kelto_controller_get_is_plugin_bypassed(controller_,
                                              static_cast<std::uint64_t>(new_slot_id)));
  // The replaced instance leaves the loader here, but if it was mounted, kept_alive_plugins_ still
  // holds it until the engine returns it.
  if (replaced_slot_id >= 0) {
    loader_.UnloadPlugin(static_cast<std::uint64_t>(replaced_slot_id));
  }
  // The loader files instances under the model's slot id, not under row and slot, which is why
  // ShowPluginEditor looks the id up first.
  loader_.LoadPlugin(static_cast<std::uint64_t>(new_slot_id), instance);
  Notify(SessionNotice::Kind::PluginsChanged, {});
}

// An empty slot, a bad row or a slot id without a loaded instance ends in a null instance, and
// nothing happens.
void ProjectSession::ShowPluginEditor(int row, int slot, bool show) {
  const std::int64_t slot_id = SlotIdAt(ChannelOfRow(row), slot);
  const auto instance =
      slot_id < 0 ? nullptr : loader_.GetLoadedPlugin(static_cast<std::uint64_t>(slot_id));
  if (instance && show) {
    instance->ShowEditor();
  } else if (instance) {
    instance->CloseEditor();
  }
}

void ProjectSession::BypassPlugin(int row, int slot, bool bypass) {
  const Channel channel = ChannelOfRow(row);
  const std::int64_t slot_id = SlotIdAt(channel, slot);
  // This one test also covers an invalid channel and a negative slot, because SlotIdAt answers -1
  // for both. The casts below rely on it.
  if (slot_id < 0) {
    return;
  }
  // The model is addressed by slot id and the engine by channel and position, and both must be
  // told or they would disagree.
  kelto_controller_set_is_plugin_bypassed(controller_, static_cast<std::uint64_t>(slot_id), bypass);
  orvo_audio_engine_bypass_plugin_at_slot(engine_, channel.index, static_cast<std::uint64_t>(slot),
                                          bypass);
}

// Swaps in the model only, then has the engine's layout rebuilt from it. Either side may be the
// master, and both channels are checked before anything changes.
void ProjectSession::SwapPlugins(int row_a, int slot_a, int row_b, int slot_b) {
  const Channel a = ChannelOfRow(row_a);
  const Channel b = ChannelOfRow(row_b);
  if (!a.valid || !b.valid || slot_a < 0 || slot_b < 0) {
    return;
  }
  kelto_controller_swap_plugins(controller_, a.track_id, static_cast<std::uint64_t>(slot_a),
                                b.track_id, static_cast<std::uint64_t>(slot_b));
  // The call answers instances that must outlive their use by the engine, so the result must not
  // be dropped.
  KeepMountedPluginsAlive(push_plugin_slot_layout(*controller_, *engine_, loader_));
  Notify(SessionNotice::Kind::PluginsChanged, {});
}

void ProjectSession::UnloadPlugin(int row, int slot) {
  const Channel channel = ChannelOfRow(row);
  if (!channel.valid || slot < 0) {
    return;
  }
  // The model reports which slot id it removed, and -1 means it held nothing there. The engine is
  // told to unmount in either case.
  std::int64_t removed_slot_id = -1;
  kelto_controller_unmount_plugin(controller_, channel.track_id, static_cast<std::uint64_t>(slot),
                                  &removed_slot_id);
  if (removed_slot_id >= 0) {
    // The loader may let go before the engine does, because kept_alive_plugins_ holds a mounted
    // instance until DropMountedPlugin.
    loader_.UnloadPlugin(static_cast<std::uint64_t>(removed_slot_id));
  }
  orvo_audio_engine_unmount_plugin_at_slot(engine_, channel.index,
                                           static_cast<std::uint64_t>(slot));
  Notify(SessionNotice::Kind::PluginsChanged, {});
}

// Empties the loader and the engine but leaves the model's slots as they are.
void ProjectSession::UnloadAllPlugins() {
  loader_.UnloadAllPlugins();
  orvo_audio_engine_unmount_all_plugins(engine_);
  Notify(SessionNotice::Kind::PluginsChanged, {});
}

void ProjectSession::PushTrackStateToEngine() {
  KeepMountedPluginsAlive(push_track_state_to_engine(*controller_, *engine_, loader_));
}

void ProjectSession::KeepMountedPluginsAlive(
    std::vector<std::shared_ptr<AbstractPluginInstance>> instances) {
  for (auto& instance : instances) {
    KeepMountedPluginAlive(std::move(instance));
  }
}

// Keeps at most one entry per instance, so the single erase in DropMountedPlugin gives up this
// list's whole hold, however often the instance was mounted.
void ProjectSession::KeepMountedPluginAlive(std::shared_ptr<AbstractPluginInstance> instance) {
  const auto kept = std::find(kept_alive_plugins_.begin(), kept_alive_plugins_.end(), instance);
  if (kept == kept_alive_plugins_.end()) {
    kept_alive_plugins_.push_back(std::move(instance));
  }
}

// Called with an instance the engine has let go of. It is matched by address, and one not in the
// list is ignored.
void ProjectSession::DropMountedPlugin(const AbstractPluginInstance* instance) {
  const auto found = std::find_if(kept_alive_plugins_.begin(), kept_alive_plugins_.end(),
                                  [instance](const auto& kept) { return kept.get() == instance; });
  // Mounted again since it left: the audio thread may run it, and it comes back once more.
  if (found == kept_alive_plugins_.end() ||
      orvo_audio_engine_is_plugin_mounted(engine_, const_cast<AbstractPluginInstance*>(instance))) {
    return;
  }
  (*found)->CloseEditor();
  // Gives up only this list's reference. If the loader still holds the instance, it lives on.
  kept_alive_plugins_.erase(found);
}

bool ProjectSession::ScanPlugins(const ScanFiles& files) {
  // On a first run the local data folder does not exist yet, and the scanner writes into it.
  std::error_code error;
  // The error_code overload does not throw, and a failure here does not stop the scan from being
  // tried.
  std::filesystem::create_directories(std::filesystem::path(files.catalogue).parent_path(), error);
  if (scanner_.ScanPlugins(files.scanner, files.catalogue, files.blacklist, files.folders)) {
    scanning_ = true;
  }
  // Answers whether a scan is under way, not whether this call began one: a refused call still
  // gives true while scanning_ is set from an earlier one.
  return scanning_;
}

}  // namespace vorrand::vexal
