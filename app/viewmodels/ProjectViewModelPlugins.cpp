// The project view model's plugin slots and plugin scan. The model, the engine and the plugin
// loader must agree on every slot, and an instance lives until the engine hands it back.

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "hosting/plugin_catalogue_files.h"
#include "viewmodels/ProjectViewModel.h"
#include "viewmodels/TrackStateToEngine.h"

namespace vorrand::vexal {

namespace {

// Instances are prepared with these while no device has told the engine its own.
constexpr double fallback_sample_rate = 44100;
constexpr int fallback_block_size = 256;
constexpr int fallback_channel_count = 2;

}  // namespace

// A rate of 0 means the engine has none yet: 48000 is used as it is, 0 becomes 44100. The block
// size and channel count below follow the same rule.
double ProjectViewModel::PreparedSampleRate() const {
  const std::uint32_t rate = orvo_audio_engine_get_sample_rate(&engine_);
  return rate != 0 ? rate : fallback_sample_rate;
}

int ProjectViewModel::PreparedBlockSize() const {
  const std::uint32_t block = orvo_audio_engine_get_buffer_size(&engine_);
  return block != 0 ? static_cast<int>(block) : fallback_block_size;
}

int ProjectViewModel::PreparedChannelCount() const {
  const int channels = orvo_audio_engine_get_master_output_channel_count(&engine_);
  return channels != 0 ? channels : fallback_channel_count;
}

std::shared_ptr<AbstractPluginInstance> ProjectViewModel::CreateInstance(
    const std::shared_ptr<AbstractPluginDescription>& description) const {
  return description->CreatePluginInstance(loader_, PreparedSampleRate(), PreparedChannelCount(),
                                           PreparedBlockSize());
}

// Index -1 is accepted as a channel that belongs to no track and keeps -1 as its id. With three
// tracks, 0 to 2 are valid, while 3 or -2 give an empty Channel that callers must detect through
// valid.
ProjectViewModel::Channel ProjectViewModel::ChannelOfTrackIndex(int track_index) const {
  if (track_index == -1) {
    return {true, -1, -1};
  }
  if (track_index < 0 || static_cast<std::uint64_t>(track_index) >=
                             kelto_controller_get_number_of_tracks(&controller_)) {
    return {};
  }
  return {true, track_index,
          kelto_controller_get_track_id_at_index(&controller_,
                                                 static_cast<std::uint64_t>(track_index))};
}

// Returns a negative id when there is no slot to act on, so callers need only test the sign before
// casting to unsigned.
std::int64_t ProjectViewModel::SlotIdAt(const Channel& channel, int fx_slot_index) const {
  if (!channel.valid || fx_slot_index < 0) {
    return -1;
  }
  return kelto_controller_get_plugin_slot_id(&controller_, channel.track_id,
                                             static_cast<std::uint64_t>(fx_slot_index));
}

// Copies the bypass flag from the model to the engine. The model knows the slot by its id, the
// engine by channel and position, hence both arguments.
void ProjectViewModel::SyncBypassFlag(const Channel& channel, int fx_slot_index,
                                      std::int64_t slot_id) {
  if (slot_id < 0) {
    return;
  }
  orvo_audio_engine_bypass_plugin_at_slot(
      &engine_, channel.index, static_cast<std::uint64_t>(fx_slot_index),
      kelto_controller_get_is_plugin_bypassed(&controller_, static_cast<std::uint64_t>(slot_id)));
}

// Mounts in a fixed order: create the instance, let the model accept the slot, then tell the
// engine and the loader. Each early return happens before the engine has been touched, so a
// refusal leaves the engine's slot as it was.
void ProjectViewModel::loadPlugin(const QString& plugin_id, int track_index, int fx_slot_index) {
  const Channel channel = ChannelOfTrackIndex(track_index);
  if (!channel.valid || fx_slot_index < 0 ||
      static_cast<std::uint64_t>(fx_slot_index) >=
          orvo_get_plugin_slot_count_max_per_output_channel()) {
    return;
  }
  const auto description = scanner_.GetPluginDescriptionById(plugin_id.toStdString());
  if (!description) {
    return;
  }
  const auto instance = CreateInstance(description);
  if (!instance) {
    return;
  }
  instance->ShowEditor();
  // The initial state is stored in the model with the plugin's id and name.
  const std::vector<std::uint8_t> state = instance->GetPluginState();
  // Both ids are filled in by the model and start at -1, so a value still negative afterwards
  // means no slot was made or none was replaced.
  std::int64_t new_slot_id = -1;
  std::int64_t replaced_slot_id = -1;
  kelto_controller_mount_plugin(
      &controller_, channel.track_id, static_cast<std::uint64_t>(fx_slot_index),
      description->GetPortableId().c_str(), description->GetName().c_str(), state.data(),
      state.size(), &new_slot_id, &replaced_slot_id);
  if (new_slot_id < 0) {
    // The model refused the slot; the engine must not run what the project does not hold.
    instance->CloseEditor();
    return;
  }
  orvo_audio_engine_mount_plugin_at_slot(&engine_, channel.index,
                                         static_cast<std::uint64_t>(fx_slot_index), instance.get());
  // The engine was given a raw pointer. The instance is kept only if it was really mounted,
  // because one that never was would not be handed back and would stay in the list.
  if (orvo_audio_engine_is_plugin_mounted(&engine_, instance.get())) {
    KeepMountedPluginAlive(instance);
  }
  // The slot may have held a bypassed plugin; the new one starts as the model says.
  SyncBypassFlag(channel, fx_slot_index, new_slot_id);
  // Releases the loader's hold on the old instance. If it was mounted, kept_alive_plugins_ still
  // holds it until the engine lets go.
  if (replaced_slot_id >= 0) {
    loader_.UnloadPlugin(static_cast<std::uint64_t>(replaced_slot_id));
  }
  loader_.LoadPlugin(static_cast<std::uint64_t>(new_slot_id), instance);
  emit loadedPluginsChanged();
}

void ProjectViewModel::showPluginEditor(int track_index, int fx_slot_index) {
  const std::int64_t slot_id = SlotIdAt(ChannelOfTrackIndex(track_index), fx_slot_index);
  if (slot_id < 0) {
    return;
  }
  // A slot may exist in the model while no instance is loaded for it, so the lookup is tested
  // before use.
  if (auto instance = loader_.GetLoadedPlugin(static_cast<std::uint64_t>(slot_id))) {
    instance->ShowEditor();
  }
}

void ProjectViewModel::hidePluginEditor(int track_index, int fx_slot_index) {
  const std::int64_t slot_id = SlotIdAt(ChannelOfTrackIndex(track_index), fx_slot_index);
  if (slot_id < 0) {
    return;
  }
  if (auto instance = loader_.GetLoadedPlugin(static_cast<std::uint64_t>(slot_id))) {
    instance->CloseEditor();
  }
}

// The flag is written to both sides: the model's copy is what SyncBypassFlag reads later, the
// engine's copy is what takes effect in playback.
void ProjectViewModel::bypassPlugin(int track_index, int fx_slot_index, bool bypass) {
  const Channel channel = ChannelOfTrackIndex(track_index);
  const std::int64_t slot_id = SlotIdAt(channel, fx_slot_index);
  if (slot_id < 0) {
    return;
  }
  kelto_controller_set_is_plugin_bypassed(&controller_, static_cast<std::uint64_t>(slot_id),
                                          bypass);
  orvo_audio_engine_bypass_plugin_at_slot(&engine_, channel.index,
                                          static_cast<std::uint64_t>(fx_slot_index), bypass);
}

void ProjectViewModel::swapPlugins(int lhs_track_index, int lhs_fx_slot_index, int rhs_track_index,
                                   int rhs_fx_slot_index) {
  const Channel lhs = ChannelOfTrackIndex(lhs_track_index);
  const Channel rhs = ChannelOfTrackIndex(rhs_track_index);
  if (!lhs.valid || !rhs.valid || lhs_fx_slot_index < 0 || rhs_fx_slot_index < 0) {
    return;
  }
  kelto_controller_swap_plugins(&controller_, lhs.track_id,
                                static_cast<std::uint64_t>(lhs_fx_slot_index), rhs.track_id,
                                static_cast<std::uint64_t>(rhs_fx_slot_index));
  // After the model has swapped, the slot layout is pushed as a whole instead of patching two
  // positions. The instances it returns need an owner until the engine releases them, just as
  // after a single mount.
  for (auto& instance : push_plugin_slot_layout(controller_, engine_, loader_)) {
    KeepMountedPluginAlive(std::move(instance));
  }
  emit pluginSwapped();
}

// The engine is told even when the model found nothing to remove. The loader lets go first, and
// the entry in kept_alive_plugins_ keeps a mounted instance valid while the engine still has it.
void ProjectViewModel::unloadPlugin(int track_index, int fx_slot_index) {
  const Channel channel = ChannelOfTrackIndex(track_index);
  if (!channel.valid || fx_slot_index < 0) {
    return;
  }
  std::int64_t removed_slot_id = -1;
  kelto_controller_unmount_plugin(&controller_, channel.track_id,
                                  static_cast<std::uint64_t>(fx_slot_index), &removed_slot_id);
  if (removed_slot_id >= 0) {
    loader_.UnloadPlugin(static_cast<std::uint64_t>(removed_slot_id));
  }
  orvo_audio_engine_unmount_plugin_at_slot(&engine_, channel.index,
                                           static_cast<std::uint64_t>(fx_slot_index));
  emit loadedPluginsChanged();
}

// Clears the loader and the engine but not the model, so the project still lists its plugins.
void ProjectViewModel::unloadAllPlugins() {
  loader_.UnloadAllPlugins();
  orvo_audio_engine_unmount_all_plugins(&engine_);
  emit loadedPluginsChanged();
}

void ProjectViewModel::PushTrackStateToEngine() {
  for (auto& instance : push_track_state_to_engine(controller_, engine_, loader_)) {
    KeepMountedPluginAlive(std::move(instance));
  }
}

// Holds each instance at most once, however often it is mounted. DropMountedPlugin erases a single
// entry, so a duplicate would keep the plugin alive for good.
void ProjectViewModel::KeepMountedPluginAlive(std::shared_ptr<AbstractPluginInstance> instance) {
  const auto kept = std::find(kept_alive_plugins_.begin(), kept_alive_plugins_.end(), instance);
  if (kept == kept_alive_plugins_.end()) {
    kept_alive_plugins_.push_back(std::move(instance));
  }
}

// Counterpart of KeepMountedPluginAlive for an instance the engine no longer uses. It compares
// addresses only, and an unknown pointer is ignored.
void ProjectViewModel::DropMountedPlugin(const AbstractPluginInstance* instance) {
  const auto found = std::find_if(kept_alive_plugins_.begin(), kept_alive_plugins_.end(),
                                  [instance](const auto& kept) { return kept.get() == instance; });
  // Mounted again since it left: the audio thread may run it, and it comes back once more.
  if (found == kept_alive_plugins_.end() ||
      orvo_audio_engine_is_plugin_mounted(&engine_,
                                          const_cast<AbstractPluginInstance*>(instance))) {
    return;
  }
  (*found)->CloseEditor();
  // Gives up this list's reference; the instance is destroyed here unless the loader or someone
  // else still shares it.
  kept_alive_plugins_.erase(found);
}

void ProjectViewModel::scanPlugins() {
  // On a first run the local data folder does not exist yet, and the scanner writes into it.
  QDir().mkpath(QFileInfo(plugin_list_persistence_file_url().toLocalFile()).absolutePath());
  const bool started = scanner_.ScanPlugins(
      plugin_scanner_executable_file_url().toLocalFile().toStdString(),
      plugin_list_persistence_file_url().toLocalFile().toStdString(),
      plugin_blacklist_persistence_file_url().toLocalFile().toStdString(), plugin_scan_folders());
  // A scan that did not start leaves the flag untouched, so the view never shows progress for it.
  if (started) {
    plugin_scan_in_progress_ = true;
    emit isPluginScanInProgressChanged();
  }
}

// Only asks the scanner to stop. The progress flag stays set until UpdatePluginScanner learns that
// the scan has ended.
void ProjectViewModel::cancelPluginScan() {
  scanner_.CancelPluginScan();
}

// Needs to be called regularly, as it is the only place here that clears the progress flag. The
// finished signal goes out first, so its slots still see the scan marked as in progress.
void ProjectViewModel::UpdatePluginScanner() {
  if (scanner_.Update()) {
    emit pluginScanFinished();
    plugin_scan_in_progress_ = false;
    emit isPluginScanInProgressChanged();
  }
}

}  // namespace vorrand::vexal
