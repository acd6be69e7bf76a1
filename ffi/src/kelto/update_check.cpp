/*
 * Connects C callers to the controller's update controller, which may be absent. Each call fetches
 * it afresh and tests it for null, so without one the commands do nothing and the version query
 * gives an empty string.
 */
#include "kelto/handles.h"

extern "C" {

void kelto_controller_start_check_version_process(KeltoController* controller,
                                                  const char* configuration_path,
                                                  const char* current_version,
                                                  const char* build_id) {
  auto* updates = controller->controller.update_controller();
  const auto path = kelto::ffi::utf8_argument(configuration_path);
  const auto version = kelto::ffi::utf8_argument(current_version);
  const auto build = kelto::ffi::utf8_argument(build_id);
  // The check starts with all three texts or not at all; one unusable argument is enough to skip
  // it, and the caller is not told.
  if (updates != nullptr && path && version && build) {
    updates->start_check_process(std::filesystem::path(*path), *version, *build);
  }
}

void kelto_controller_update(KeltoController* controller) {
  if (auto* updates = controller->controller.update_controller()) {
    updates->update();
  }
}

// An empty string means either that there is no update controller or that it has no version to
// prompt for.
char* kelto_controller_get_prompt_app_version(KeltoController* controller) {
  auto* updates = controller->controller.update_controller();
  return kelto::ffi::copy_out(updates ? updates->get_prompt_app_version().value_or("") : "");
}

void kelto_controller_ignore_latest_app_version(KeltoController* controller,
                                                const char* configuration_path) {
  auto* updates = controller->controller.update_controller();
  const auto path = kelto::ffi::utf8_argument(configuration_path);
  // Without a usable configuration path the version is not ignored at all, not even for the
  // current session.
  if (updates != nullptr && path) {
    updates->ignore_latest_version(std::filesystem::path(*path));
  }
}

}  // extern "C"
