/*
 * Passes plugin mounting, bypassing and slot layouts from C callers to the engine, and builds the
 * map that pairs live plugin instances with their copies for an export. Plugins are opaque
 * pointers that this code neither dereferences nor frees.
 */
#include <array>
#include <optional>

#include "orvo/engine_handle.h"

// Callers fill arrays of this struct directly, so its layout is part of the interface. With 8-byte
// pointers, the flag follows the pointer at offset 8 and padding brings the entry to 16 bytes.
static_assert(sizeof(OrvoPluginSlotLayoutEntry) == 16);
static_assert(offsetof(OrvoPluginSlotLayoutEntry, bypassed) == 8);

namespace {

// A negative number means no channel, so -1 becomes none while 0 becomes channel 0. The test comes
// before the cast, which would otherwise turn -1 into a huge index.
std::optional<std::size_t> channel_of(int64_t channel) {
  return channel < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(channel));
}

}  // namespace

extern "C" {

void orvo_audio_engine_mount_plugin_at_slot(OrvoAudioEngine* engine, int64_t channel, uint64_t slot,
                                            void* plugin) {
  engine->engine.mount_plugin_for_channel(channel_of(channel), slot, plugin);
}

void orvo_audio_engine_bypass_plugin_at_slot(OrvoAudioEngine* engine, int64_t channel,
                                             uint64_t slot, bool bypassed) {
  engine->engine.bypass_plugin_for_channel(channel_of(channel), slot, bypassed);
}

void orvo_audio_engine_unmount_plugin_at_slot(OrvoAudioEngine* engine, int64_t channel,
                                              uint64_t slot) {
  engine->engine.unmount_plugin_for_channel(channel_of(channel), slot);
}

void orvo_audio_engine_unmount_all_plugins(OrvoAudioEngine* engine) {
  engine->engine.unmount_all_plugins();
}

// A null plugin is answered here without asking the engine.
bool orvo_audio_engine_is_plugin_mounted(OrvoAudioEngine* engine, void* plugin) {
  return plugin != nullptr && engine->engine.is_plugin_mounted(plugin);
}

void orvo_audio_engine_update_plugin_slot_layout(OrvoAudioEngine* engine,
                                                 const OrvoPluginSlotLayoutEntry* entries,
                                                 uint64_t count) {
  // Checked up front because the loop reads plugin_layout_size entries whatever the count says;
  // entries beyond that number are ignored.
  if (entries == nullptr || count < orvo::plugin_layout_size) {
    return;  // a caller error: a layout always covers every slot
  }
  std::array<orvo::PluginLayoutEntry, orvo::plugin_layout_size> layout;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    layout[i] = {entries[i].plugin, entries[i].bypassed != 0};
  }
  engine->engine.update_plugin_slot_layout(layout);
}

OrvoPluginSubstitutionMap* orvo_plugin_substitution_map_create(void) {
  return new OrvoPluginSubstitutionMap();
}

// A live instance has one copy at most: inserting it again replaces the earlier pointer.
void orvo_plugin_substitution_map_insert(OrvoPluginSubstitutionMap* map, void* live,
                                         void* export_copy) {
  map->copies[live] = export_copy;
}

// Frees the map alone; the plugin instances it names are untouched.
void orvo_plugin_substitution_map_release(OrvoPluginSubstitutionMap* map) {
  delete map;
}

}  // extern "C"
