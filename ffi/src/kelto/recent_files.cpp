/*
 * Gives C callers access to the controller's list of recent project paths. Each call forwards to
 * recent_projects() on the controller handle, so nothing is stored here. Incoming paths pass
 * through utf8_argument first, and when that yields no text the call changes nothing and returns
 * no sign of it.
 */
#include "kelto/handles.h"

extern "C" {

void kelto_recent_files_set_cache_file_path(KeltoController* controller, const char* path) {
  if (const auto text = kelto::ffi::utf8_argument(path)) {
    controller->controller.recent_projects().set_file_path(std::filesystem::path(*text));
  }
}

void kelto_recent_files_insert_or_update_entry(KeltoController* controller, const char* path) {
  if (const auto text = kelto::ffi::utf8_argument(path)) {
    controller->controller.recent_projects().insert_or_update(std::string(*text));
  }
}

uint64_t kelto_recent_files_number_of_entries(KeltoController* controller) {
  return controller->controller.recent_projects().number_of_entries();
}

// Answers with an empty string when the list has no entry for the index, so take the range from
// kelto_recent_files_number_of_entries.
char* kelto_recent_files_copy_entry_at_index(KeltoController* controller, uint64_t index) {
  return kelto::ffi::copy_out(
      controller->controller.recent_projects().entry_at_index(index).value_or(""));
}

void kelto_recent_files_delete_entry(KeltoController* controller, const char* path) {
  if (const auto text = kelto::ffi::utf8_argument(path)) {
    controller->controller.recent_projects().delete_entry(std::string(*text));
  }
}

void kelto_recent_files_clear_all_entries(KeltoController* controller) {
  controller->controller.recent_projects().clear_all_entries();
}

}  // extern "C"
