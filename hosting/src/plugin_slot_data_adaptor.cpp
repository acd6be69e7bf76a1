/*
 * Builds the slot lists afresh from the project model and the plugin loader on each read, and
 * decides when the views are told to read them again. Each getter walks positions 0 to 3, turns
 * each into the model's slot id and asks the model or the loader about that id, so a list has four
 * entries even when slots are empty. UpdateFxSlots signals all four lists unconditionally, while
 * UpdateFxSlotStates compares the bypass and editor lists with the remembered copies, which both
 * methods refresh before they signal.
 */
#include "hosting/plugin_slot_data_adaptor.h"

#include "hosting/abstract_plugin_instance.h"

#include <utility>

namespace vorrand::vexal {

std::int64_t PluginSlotDataAdaptor::SlotIdAt(int position) {
  return kelto_controller_get_plugin_slot_id(GetProject().GetModel(), GetTrackIdForPluginSlot(),
                                             static_cast<std::uint64_t>(position));
}

std::shared_ptr<AbstractPluginInstance> PluginSlotDataAdaptor::LoadedPluginAt(int position) {
  const std::int64_t slot_id = SlotIdAt(position);
  // Must come before the cast: -1 as an unsigned id would be 18446744073709551615.
  if (slot_id < 0) {
    return nullptr;
  }
  return GetProject().GetPluginLoader().GetLoadedPlugin(static_cast<std::uint64_t>(slot_id));
}

QList<bool> PluginSlotDataAdaptor::fxSlotReadyList() {
  QList<bool> ready;
  for (int position = 0; position < slot_count; ++position) {
    ready.append(LoadedPluginAt(position) != nullptr);
  }
  return ready;
}

QStringList PluginSlotDataAdaptor::fxSlotNameList() {
  QStringList names;
  for (int position = 0; position < slot_count; ++position) {
    const std::int64_t slot_id = SlotIdAt(position);
    if (slot_id < 0) {
      // An empty slot still takes its place, so that an index in the list stays the slot's
      // position.
      names.append(QString());
      continue;
    }
    char* name = kelto_controller_copy_plugin_name(GetProject().GetModel(),
                                                   static_cast<std::uint64_t>(slot_id));
    names.append(QString::fromUtf8(name != nullptr ? name : ""));
    // The QString holds its own copy by now; releasing the C string any earlier would leave
    // fromUtf8 reading freed memory.
    kelto_c_string_release(name);
  }
  return names;
}

QList<bool> PluginSlotDataAdaptor::fxSlotBypassList() {
  QList<bool> bypassed;
  for (int position = 0; position < slot_count; ++position) {
    const std::int64_t slot_id = SlotIdAt(position);
    bypassed.append(slot_id >= 0 &&
                    kelto_controller_get_is_plugin_bypassed(GetProject().GetModel(),
                                                            static_cast<std::uint64_t>(slot_id)));
  }
  return bypassed;
}

QList<bool> PluginSlotDataAdaptor::fxSlotEditorStateList() {
  QList<bool> showing;
  for (int position = 0; position < slot_count; ++position) {
    const auto plugin = LoadedPluginAt(position);
    showing.append(plugin != nullptr && plugin->IsShowingEditor());
  }
  return showing;
}

void PluginSlotDataAdaptor::UpdateFxSlots() {
  emit fxSlotReadyListChanged();
  emit fxSlotNameListChanged();
  // Remembered here so that the next UpdateFxSlotStates does not announce the same state again.
  shown_bypass_ = fxSlotBypassList();
  shown_editors_ = fxSlotEditorStateList();
  emit fxSlotBypassListChanged();
  emit fxSlotEditorStateListChanged();
}

// Polled from the tick, since an editor window may close on its own: only a change reaches the
// views.
void PluginSlotDataAdaptor::UpdateFxSlotStates() {
  // Before the first update the remembered lists are empty and differ from any list of four, so a
  // first call here signals both.
  QList<bool> bypass = fxSlotBypassList();
  if (bypass != shown_bypass_) {
    shown_bypass_ = std::move(bypass);
    emit fxSlotBypassListChanged();
  }
  QList<bool> editors = fxSlotEditorStateList();
  if (editors != shown_editors_) {
    shown_editors_ = std::move(editors);
    emit fxSlotEditorStateListChanged();
  }
}

}  // namespace vorrand::vexal
