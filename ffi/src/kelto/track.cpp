/*
 * Lets C callers list, edit and query the tracks held by the controller. Some calls address a
 * track by its position in the list and others by its id, and both are plain 64-bit numbers, so
 * the compiler cannot catch a mix-up. Queries about one track look it up by id on each call and
 * fall back to a neutral value when the id is unknown. The calls that set a gain or toggle a state
 * change the model first and then answer by reading it back.
 */
#include "kelto/handles.h"

using kelto::ffi::index_or_none;
using kelto::models::TrackId;

namespace {

// Yields null for an id the controller does not know, so the result has to be tested before use.
// The callers below read it at once and do not keep it.
const kelto::models::Track* find(KeltoController* controller, uint64_t track_id) {
  return controller->controller.get_track(TrackId{track_id});
}

}  // namespace

extern "C" {

uint64_t kelto_controller_get_number_of_tracks(KeltoController* controller) {
  return controller->controller.number_of_tracks();
}

// The result is signed, unlike the ids passed in, because it also has to express that no track
// sits at this position.
int64_t kelto_controller_get_track_id_at_index(KeltoController* controller, uint64_t position) {
  return kelto::ffi::id_or_none(controller->controller.track_id_at_index(position));
}

int64_t kelto_controller_index_of_track(KeltoController* controller, uint64_t track_id) {
  return index_or_none(controller->controller.index_of_track(TrackId{track_id}));
}

int64_t kelto_controller_index_of_armed_track(KeltoController* controller) {
  return index_or_none(controller->controller.index_of_armed_track());
}

int64_t kelto_controller_index_of_selected_track(KeltoController* controller) {
  return index_or_none(controller->controller.index_of_selected_track());
}

// Takes a position but returns the new track's id, which is what the select, arm, gain and toggle
// calls expect.
uint64_t kelto_controller_add_track(KeltoController* controller, uint64_t position) {
  return controller->controller.add_track(position).value;
}

// Both arguments are positions, not ids.
void kelto_controller_swap_tracks(KeltoController* controller, uint64_t a, uint64_t b) {
  controller->controller.swap_tracks(a, b);
}

// Also works by position; an id has to go through kelto_controller_index_of_track first.
void kelto_controller_delete_track(KeltoController* controller, uint64_t position) {
  controller->controller.delete_track(position);
}

// Keeps the old name when utf8_argument yields no text.
void kelto_controller_set_track_name(KeltoController* controller, uint64_t track_id,
                                     const char* name) {
  if (const auto text = kelto::ffi::utf8_argument(name)) {
    controller->controller.set_track_name(TrackId{track_id}, std::string(*text));
  }
}

void kelto_controller_select_track(KeltoController* controller, uint64_t track_id) {
  controller->controller.select_track(TrackId{track_id});
}

void kelto_controller_arm_track_for_recording(KeltoController* controller, uint64_t track_id) {
  controller->controller.arm_track(TrackId{track_id});
}

char* kelto_track_copy_name(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  // Both arms are views, so the name is not copied into a temporary string before copy_out reads
  // it.
  return kelto::ffi::copy_out(track ? std::string_view(track->name) : std::string_view());
}

bool kelto_track_is_selected(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  return track && track->is_selected;
}

bool kelto_track_is_armed_for_recording(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  return track && track->is_armed_for_recording;
}

bool kelto_track_is_mute(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  return track && track->is_mute;
}

bool kelto_track_is_solo(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  return track && track->is_solo;
}

// An unknown id gives 0.0, which looks the same as a track whose stored gain is 0.0.
double kelto_track_input_gain(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  return track ? track->input_gain : 0.0;
}

double kelto_track_output_gain(KeltoController* controller, uint64_t track_id) {
  const auto* track = find(controller, track_id);
  return track ? track->output_gain : 0.0;
}

// Returns what the model holds after the change rather than echoing the argument, so a caller can
// show the value really in effect. For an unknown id that is 0.0.
double kelto_track_set_input_gain(KeltoController* controller, uint64_t track_id, double gain) {
  controller->controller.set_track_input_gain(TrackId{track_id}, gain);
  return kelto_track_input_gain(controller, track_id);
}

double kelto_track_set_output_gain(KeltoController* controller, uint64_t track_id, double gain) {
  controller->controller.set_track_output_gain(TrackId{track_id}, gain);
  return kelto_track_output_gain(controller, track_id);
}

// The answer is the state after the toggle: a track that was not muted returns true. An unknown id
// returns false.
bool kelto_track_toggle_mute(KeltoController* controller, uint64_t track_id) {
  controller->controller.toggle_track_mute(TrackId{track_id});
  return kelto_track_is_mute(controller, track_id);
}

bool kelto_track_toggle_solo(KeltoController* controller, uint64_t track_id) {
  controller->controller.toggle_track_solo(TrackId{track_id});
  return kelto_track_is_solo(controller, track_id);
}

}  // extern "C"
