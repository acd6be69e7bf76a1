/*
 * Exposes plugin slots to C: mounting, unmounting and swapping address a slot by owner and
 * position, while its name, state and bypass flag are reached by slot id. A negative owner stands
 * for the master and any other for a track, a split that owner_of makes. Mounting hands back the
 * slot id that later calls need, and it can also be looked up by owner and position. For the whole
 * project, a list of filled slots is built that the caller reads by index and releases; it is a
 * copy and does not follow later changes.
 */
#include <algorithm>

#include "kelto/handles.h"

using kelto::ffi::owner_of;
using kelto::models::PluginSlotId;

namespace {

// Returns a mutable pointer, so the setters for state and bypass write into the slot itself
// instead of calling a controller method.
kelto::models::PluginSlot* find(KeltoController* controller, uint64_t slot_id) {
  return controller->controller.get_plugin_slot(PluginSlotId{slot_id});
}

// Skips empty positions but keeps the numbering of the rest: slots holding 7, nothing and 9 give
// entries with positions 0 and 2.
void append_entries(KeltoPluginSlotList& list, const kelto::models::PluginSlotArray& slots,
                    std::int64_t track_id) {
  for (std::size_t position = 0; position < slots.size(); ++position) {
    if (slots[position]) {
      list.entries.push_back({track_id, position, slots[position]->value});
    }
  }
}

}  // namespace

extern "C" {

void kelto_controller_mount_plugin(KeltoController* controller, int64_t owner,
                                   uint64_t slot_position, const char* description_id,
                                   const char* plugin_name, const uint8_t* state,
                                   uint64_t state_size, int64_t* new_slot_id,
                                   int64_t* replaced_slot_id) {
  const auto description = kelto::ffi::utf8_argument(description_id);
  const auto name = kelto::ffi::utf8_argument(plugin_name);
  // Nothing is mounted and the two results are not written here, so they keep the values the
  // caller put in them.
  if (!description || !name) {
    return;
  }
  std::vector<std::uint8_t> bytes;
  // With a null state, state_size is ignored and the plugin is mounted with no bytes.
  if (state != nullptr) {
    bytes.assign(state, state + state_size);
  }
  // Both result pointers must be valid, as they are written next: mounting slot 9 over slot 4
  // gives 9 and 4, mounting it where nothing was replaced gives 9 and -1, and a mount without a
  // result gives -1 twice.
  const auto mounted =
      controller->controller.mount_plugin(owner_of(owner), slot_position, std::string(*description),
                                          std::string(*name), std::move(bytes));
  *new_slot_id = mounted ? static_cast<int64_t>(mounted->id.value) : kelto::ffi::none;
  *replaced_slot_id = mounted ? kelto::ffi::id_or_none(mounted->replaced) : kelto::ffi::none;
}

// removed_slot_id must not be null, as it is written on each call, with -1 when nothing was
// removed.
void kelto_controller_unmount_plugin(KeltoController* controller, int64_t owner,
                                     uint64_t slot_position, int64_t* removed_slot_id) {
  *removed_slot_id =
      kelto::ffi::id_or_none(controller->controller.unmount_plugin(owner_of(owner), slot_position));
}

void kelto_controller_swap_plugins(KeltoController* controller, int64_t owner_a,
                                   uint64_t position_a, int64_t owner_b, uint64_t position_b) {
  controller->controller.swap_plugins(owner_of(owner_a), position_a, owner_of(owner_b), position_b);
}

int64_t kelto_controller_get_plugin_slot_id(KeltoController* controller, int64_t owner,
                                            uint64_t slot_position) {
  return kelto::ffi::id_or_none(
      controller->controller.get_plugin_slot_id(owner_of(owner), slot_position));
}

char* kelto_controller_copy_plugin_description_id(KeltoController* controller, uint64_t slot_id) {
  const auto* slot = find(controller, slot_id);
  return kelto::ffi::copy_out(slot ? std::string_view(slot->plugin_description_id)
                                   : std::string_view());
}

char* kelto_controller_copy_plugin_name(KeltoController* controller, uint64_t slot_id) {
  const auto* slot = find(controller, slot_id);
  return kelto::ffi::copy_out(slot ? std::string_view(slot->plugin_name) : std::string_view());
}

int64_t kelto_controller_get_plugin_state_size(KeltoController* controller, uint64_t slot_id) {
  const auto* slot = find(controller, slot_id);
  // Here -1 means no such slot, which keeps it apart from 0, a slot whose state is empty.
  return slot ? static_cast<int64_t>(slot->plugin_state.size()) : kelto::ffi::none;
}

bool kelto_controller_copy_plugin_state(KeltoController* controller, uint64_t slot_id,
                                        uint64_t size, uint8_t* destination) {
  const auto* slot = find(controller, slot_id);
  if (slot == nullptr) {
    return false;
  }
  // A size other than the state's is a caller error; never write past either buffer.
  const auto count = std::min<std::size_t>(size, slot->plugin_state.size());
  // With 10 bytes of state and a size of 4, four bytes are copied and the call still returns true;
  // with a size of 20, ten are copied and the rest of the destination stays as it was.
  std::copy_n(slot->plugin_state.begin(), count, destination);
  return true;
}

void kelto_controller_set_plugin_state(KeltoController* controller, uint64_t slot_id,
                                       const uint8_t* bytes, uint64_t size) {
  if (auto* slot = find(controller, slot_id)) {
    // A null pointer clears the state whatever the size says, as the range is then empty.
    slot->plugin_state.assign(bytes, bytes + (bytes ? size : 0));
  }
}

bool kelto_controller_get_is_plugin_bypassed(KeltoController* controller, uint64_t slot_id) {
  const auto* slot = find(controller, slot_id);
  return slot && slot->is_bypassed;
}

void kelto_controller_set_is_plugin_bypassed(KeltoController* controller, uint64_t slot_id,
                                             bool bypassed) {
  if (auto* slot = find(controller, slot_id)) {
    slot->is_bypassed = bypassed;
  }
}

KeltoPluginSlotList* kelto_controller_create_plugin_slot_list(KeltoController* controller) {
  auto* list = new KeltoPluginSlotList();
  for (const auto& [id, track] : controller->controller.get_tracks()) {
    append_entries(*list, track.plugin_slots, static_cast<std::int64_t>(id.value));
  }
  // The master's entries come after those of the tracks and carry -1 as their track id.
  append_entries(*list, controller->controller.get_project().master_plugin_slots(),
                 kelto::ffi::none);
  return list;
}

uint64_t kelto_plugin_slot_list_get_size(const KeltoPluginSlotList* list) {
  return list->entries.size();
}

uint64_t kelto_plugin_slot_list_get_slot_id_at_index(const KeltoPluginSlotList* list,
                                                     uint64_t index) {
  // An index past the end gives 0, so loop below the list's size rather than test the result.
  return index < list->entries.size() ? list->entries[index].slot_id : 0;
}

int64_t kelto_plugin_slot_list_get_track_id_at_index(const KeltoPluginSlotList* list,
                                                     uint64_t index) {
  return index < list->entries.size() ? list->entries[index].track_id : kelto::ffi::none;
}

uint64_t kelto_plugin_slot_list_get_slot_index_at_index(const KeltoPluginSlotList* list,
                                                        uint64_t index) {
  return index < list->entries.size() ? list->entries[index].position : 0;
}

void kelto_plugin_slot_list_release(KeltoPluginSlotList* list) {
  delete list;
}

}  // extern "C"
