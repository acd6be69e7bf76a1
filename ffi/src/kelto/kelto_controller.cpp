// Controller lifetime, project files, history, settings and recording.

#include "halvory/c_string.h"
#include "halvory/utf8.h"
#include "kelto/handles.h"
#include "kelto/log.h"
#include "kelto/models/project_file.h"

using kelto::ffi::copy_out;
using kelto::ffi::utf8_argument;
using kelto::models::episode_fields;

// The interface numbers the fields as the model lists them.
static_assert(KELTO_EPISODE_FIELD_COUNT == episode_fields.size());
// These checks tie the C constants to positions in the model's table. Reordering the table without
// changing the header then breaks the build, where otherwise a caller asking for the genre could
// silently get another field.
static_assert(std::string_view(episode_fields[KELTO_EPISODE_NUMBER].name) == "episode_number");
static_assert(std::string_view(episode_fields[KELTO_EPISODE_GENRE].name) == "genre");
static_assert(std::string_view(episode_fields[KELTO_EPISODE_COVER_IMAGE].name) == "cover_image");

namespace kelto::ffi {

// The shared definition behind the declaration in the header. The view it yields refers to the
// caller's characters, so code that needs the text for longer has to copy it.
std::optional<std::string_view> utf8_argument(const char* text) {
  return halvory::utf8_argument(text);
}

// The search covers the whole view before anything is copied. For the five characters a, b, NUL,
// c, d, a C reader would stop after "ab", so the result is empty instead of cut short.
char* copy_out(std::string_view text) {
  return halvory::copy_to_c_string(text.find('\0') == std::string_view::npos ? text : "");
}

}  // namespace kelto::ffi

namespace {

void print_error(std::string_view prefix, const char* what) {
  kelto::log_line(std::string(prefix) + what);
}

}  // namespace

extern "C" {

// Each handle made here has to be passed once to kelto_controller_destroy.
KeltoController* kelto_controller_create(void) {
  return new KeltoController();
}

// A null handle is accepted, as delete ignores it.
void kelto_controller_destroy(KeltoController* controller) {
  delete controller;
}

// An unusable path returns false before the controller is touched. A ProjectFileError is logged
// and also becomes false, because C callers cannot catch a C++ exception.
bool kelto_controller_save_project_to(KeltoController* controller, const char* path) {
  const auto text = utf8_argument(path);
  if (!text) {
    return false;
  }
  try {
    controller->controller.save_project_to(std::filesystem::path(*text));
    return true;
  } catch (const kelto::models::ProjectFileError& error) {
    print_error("[ERROR] failed to save project: ", error.what());
    return false;
  }
}

uint64_t kelto_controller_load_project_from(KeltoController* controller, const char* path) {
  const auto text = utf8_argument(path);
  if (!text) {
    // A null or non-UTF-8 path has no state of its own, so the caller sees it as a corrupted file.
    return static_cast<uint64_t>(kelto::controllers::ProjectFileIOState::FileCorrupted);
  }
  return static_cast<uint64_t>(
      controller->controller.load_project_from(std::filesystem::path(*text)));
}

void kelto_controller_reset_project(KeltoController* controller) {
  controller->controller.reset_project(kelto::models::DataSource::new_project());
}

// Answers true when the question cannot be settled, whether through an unusable path or a
// ProjectFileError, so that a caller who prompts on true does not drop unsaved work.
bool kelto_controller_has_project_changed(KeltoController* controller, const char* path) {
  const auto text = utf8_argument(path);
  if (!text) {
    return true;
  }
  try {
    // Empty text and null differ here: "" asks the controller with no path at all, while null has
    // already returned true above.
    return controller->controller.has_project_changed(
        text->empty() ? std::nullopt : std::optional<std::filesystem::path>(*text));
  } catch (const kelto::models::ProjectFileError& error) {
    print_error("[ERROR] failed to check project for change: ", error.what());
    return true;
  }
}

bool kelto_controller_has_track_sequence_updated(KeltoController* controller) {
  return controller->controller.has_track_sequence_updated();
}

bool kelto_controller_can_undo(KeltoController* controller) {
  return controller->controller.can_undo();
}

bool kelto_controller_can_redo(KeltoController* controller) {
  return controller->controller.can_redo();
}

void kelto_controller_undo(KeltoController* controller) {
  controller->controller.undo();
}

void kelto_controller_redo(KeltoController* controller) {
  controller->controller.redo();
}

// Frees with std::free, so it fits only strings handed out by this interface and not memory from
// new. Null is allowed.
void kelto_c_string_release(char* text) {
  std::free(text);
}

uint64_t kelto_project_get_samples_per_second(KeltoController* controller) {
  return controller->controller.get_project().sample_rate();
}

double kelto_project_get_pixels_per_second(KeltoController* controller) {
  return controller->controller.get_project().pixels_per_second();
}

double kelto_project_get_playhead_position_in_seconds(KeltoController* controller) {
  return controller->controller.get_project().playhead_position_in_seconds();
}

double kelto_project_get_master_gain(KeltoController* controller) {
  return controller->controller.get_project().master_gain();
}

// Writes the two results only when it returns true. If no target is set or either pointer is null,
// neither output is changed, so a caller must not read them after false.
bool kelto_project_get_loudness_target(KeltoController* controller, double* integrated_lufs,
                                       double* true_peak_dbtp) {
  const auto& target = controller->controller.get_project().loudness_target();
  if (!target || integrated_lufs == nullptr || true_peak_dbtp == nullptr) {
    return false;
  }
  *integrated_lufs = target->integrated_lufs;
  *true_peak_dbtp = target->true_peak_dbtp;
  return true;
}

// With enabled false the target is removed and both numbers are ignored; passing zeros with
// enabled true sets a target of zeros.
void kelto_controller_set_loudness_target(KeltoController* controller, bool enabled,
                                          double integrated_lufs, double true_peak_dbtp) {
  controller->controller.set_loudness_target(
      enabled ? std::optional(kelto::models::LoudnessTarget{integrated_lufs, true_peak_dbtp})
              : std::nullopt);
}

char* kelto_project_copy_episode_field(KeltoController* controller, uint32_t field) {
  const auto& details = controller->controller.get_project().episode_details();
  // The details may be absent, and field is unsigned, so an upper bound is the only range check
  // needed before indexing. Both cases return an empty copy, which is released like any other.
  if (!details || field >= episode_fields.size()) {
    return copy_out("");
  }
  // The table stores pointers to members. The entry's text is looked up first, then applied to the
  // details, so a single line serves all the fields.
  return copy_out((*details).*episode_fields[field].text);
}

// Expects one pointer per entry in episode_fields, in table order. A null entry means empty text,
// while a null array does nothing.
void kelto_controller_set_episode_details(KeltoController* controller, const char* const* values) {
  if (values == nullptr) {
    return;
  }
  kelto::models::EpisodeDetails details;
  for (std::size_t field = 0; field < episode_fields.size(); ++field) {
    const auto text = kelto::ffi::optional_utf8_argument(values[field]);
    // The details are still a local object at this point, so one entry that is not UTF-8 abandons
    // the update without leaving it half applied.
    if (!text) {
      return;
    }
    details.*episode_fields[field].text = *text;
  }
  controller->controller.set_episode_details(std::move(details));
}

void kelto_controller_set_samples_per_second(KeltoController* controller, uint64_t rate) {
  controller->controller.set_sample_rate(rate);
}

double kelto_controller_set_pixels_per_second(KeltoController* controller, double value) {
  return controller->controller.set_pixels_per_second(value);
}

double kelto_controller_set_playhead_position_in_seconds(KeltoController* controller,
                                                         double seconds) {
  return controller->controller.move_playhead_position_to(seconds);
}

double kelto_controller_set_master_gain(KeltoController* controller, double gain) {
  controller->controller.set_master_gain(gain);
  // Reads the gain back from the project, so the caller gets the value that was stored and not an
  // echo of its argument.
  return controller->controller.get_project().master_gain();
}

bool kelto_controller_is_recording(KeltoController* controller) {
  return controller->controller.is_recording();
}

// A null or non-UTF-8 id does not stop the recording call; it goes ahead with an empty id.
void kelto_controller_start_recording(KeltoController* controller, const char* audio_id) {
  controller->controller.start_recording(std::string(utf8_argument(audio_id).value_or("")));
}

// Returns -1 when the controller has no id to report for this update.
int64_t kelto_controller_update_recording(KeltoController* controller) {
  return kelto::ffi::id_or_none(controller->controller.update_recording_process());
}

bool kelto_controller_end_recording(KeltoController* controller) {
  return controller->controller.stop_recording();
}

}  // extern "C"
