/*
 * Carries clip editing, clipboard, selection and clip queries across the C boundary to the project
 * controller. Edits wrap raw integers in ClipId or TrackId and forward them, while the getters
 * look the clip up afresh on each call and return a zero, false or null default when it is not
 * found. Arrays and text from the caller are gathered into local vectors and strings before the
 * controller is called. The integer vector handle serves the selection call: the caller creates
 * it, fills it, passes it in and releases it.
 */
#include <limits>
#include <optional>
#include <vector>

#include "kelto/handles.h"

using kelto::models::ClipId;
using kelto::models::TrackId;

namespace {

// The single lookup behind the clip getters. Null means that no clip was found, and each getter
// tests for it before reading a field.
const kelto::models::Clip* find(KeltoController* controller, uint64_t clip_id) {
  return controller->controller.get_clip(ClipId{clip_id});
}

// Returns an owned string because the view from utf8_argument refers to the caller's characters.
// Null or non-UTF-8 input becomes an empty id and does not stop the call, so the add, import and
// relink functions still reach the controller with an empty id in that case.
std::string audio_id_argument(const char* audio_id) {
  return std::string(kelto::ffi::utf8_argument(audio_id).value_or(""));
}

// Takes a pointer so that a missing clip can be passed as null. A region from 2.5 to 4.0 is copied
// out as those two numbers, and null gives 0.0 to 0.0, a region of no length.
KeltoAudioRegion region_of(const kelto::models::AudioRegion* region) {
  return region ? KeltoAudioRegion{region->from_sec, region->to_sec} : KeltoAudioRegion{0.0, 0.0};
}

}  // namespace

extern "C" {

uint64_t kelto_controller_get_number_of_clips(KeltoController* controller, uint64_t track_id) {
  return controller->controller.number_of_clips_at(TrackId{track_id});
}

// Gives -1 when the controller has no id for this track and index; check the sign before using the
// result as a clip id.
int64_t kelto_controller_get_clip_id_at_index(KeltoController* controller, uint64_t track_id,
                                              uint64_t index) {
  return kelto::ffi::id_or_none(controller->controller.clip_id_at_index(TrackId{track_id}, index));
}

// The five doubles share one type, so the compiler does not catch swapped arguments. Their order
// is the length of the source audio, then the range within the source, then the range on the
// track.
void kelto_controller_add_clip(KeltoController* controller, uint64_t track_id, const char* audio_id,
                               double source_audio_duration, double source_from, double source_to,
                               double track_from, double track_to) {
  controller->controller.add_clip(TrackId{track_id}, audio_id_argument(audio_id),
                                  source_audio_duration, {source_from, source_to},
                                  {track_from, track_to});
}

// Addresses the track by its position and not by a TrackId, unlike kelto_controller_add_clip.
uint64_t kelto_controller_import_clip(KeltoController* controller, uint64_t track_position,
                                      const char* audio_id, double duration, double start) {
  const auto clip = controller->controller.import_clip(track_position, audio_id_argument(audio_id),
                                                       duration, start);
  // Failure is the largest uint64_t, 18446744073709551615, since 0 is not reserved as a marker
  // here. Converted to int64_t it equals the -1 that the index lookups return for no id.
  return clip ? clip->id.value : std::numeric_limits<uint64_t>::max();
}

void kelto_controller_delete_clip(KeltoController* controller, uint64_t clip_id) {
  controller->controller.delete_clip(ClipId{clip_id});
}

void kelto_controller_delete_all_selected_clips(KeltoController* controller) {
  controller->controller.delete_selected_clips();
}

// Hands back the controller's own success flag, whereas the plain delete above reports nothing.
bool kelto_controller_delete_clip_and_remove_gap(KeltoController* controller, uint64_t clip_id) {
  return controller->controller.delete_clip_and_remove_gap(ClipId{clip_id});
}

void kelto_controller_remove_gap(KeltoController* controller, uint64_t track_id, double seconds) {
  controller->controller.remove_gap(TrackId{track_id}, seconds);
}

bool kelto_controller_delete_and_close_gap(KeltoController* controller, double from, double to) {
  return controller->controller.delete_and_close_gap(from, to);
}

bool kelto_controller_insert_silence(KeltoController* controller, double at, double length) {
  return controller->controller.insert_silence(at, length);
}

// Reads starts and lengths as parallel arrays that must each hold count entries. With count 2,
// starts {1.0, 8.0} and lengths {0.5, 2.0}, the controller receives the pauses (1.0, 0.5) and
// (8.0, 2.0). With count 0 neither pointer is read, and an empty list is passed on.
uint64_t kelto_controller_shorten_pauses(KeltoController* controller, uint64_t count,
                                         const double* starts, const double* lengths, double keep) {
  std::vector<kelto::controllers::ProjectController::Pause> pauses;
  for (uint64_t i = 0; i < count; ++i) {
    pauses.push_back({starts[i], lengths[i]});
  }
  return controller->controller.shorten_pauses(pauses, keep);
}

// The three arrays run in parallel, so entry i of from, to and durations forms one link, and each
// array must hold count entries. They are not read when count is 0.
uint64_t kelto_controller_relink_audio(KeltoController* controller, uint64_t count,
                                       const char* const* from, const char* const* to,
                                       const double* durations) {
  std::vector<kelto::controllers::ProjectController::AudioLink> links;
  for (uint64_t i = 0; i < count; ++i) {
    // Both ids are copied into the link. A null or non-UTF-8 entry becomes an empty id and keeps
    // its place in the list, so the later links still match their durations.
    links.push_back({audio_id_argument(from[i]), audio_id_argument(to[i]), durations[i]});
  }
  return controller->controller.relink_audio(links);
}

void kelto_controller_copy_clips_to_clipboard(KeltoController* controller, bool cut) {
  controller->controller.copy_clips_to_clipboard(cut);
}

// Tracks are chosen here by position and not by id. The copy, cut and delete variants take their
// arguments in the same order.
void kelto_controller_copy_clips_in_region(KeltoController* controller, uint64_t first_position,
                                           uint64_t end_position, double from, double to) {
  controller->controller.copy_clips_in_region(first_position, end_position, from, to);
}

void kelto_controller_cut_clips_in_region(KeltoController* controller, uint64_t first_position,
                                          uint64_t end_position, double from, double to) {
  controller->controller.cut_clips_in_region(first_position, end_position, from, to);
}

void kelto_controller_delete_clips_in_region(KeltoController* controller, uint64_t first_position,
                                             uint64_t end_position, double from, double to) {
  controller->controller.delete_clips_in_region(first_position, end_position, from, to);
}

bool kelto_controller_can_paste(KeltoController* controller) {
  return controller->controller.can_paste();
}

// The controller returns an optional, and 0.0 stands in when it is empty. A result of 0.0 is
// therefore no proof that anything was pasted; kelto_controller_can_paste can be asked beforehand.
double kelto_controller_paste_clips_to_track(KeltoController* controller, double seconds) {
  return controller->controller.paste_clips_start_at(seconds).value_or(0.0);
}

double kelto_controller_shift_clip_offset_in_time(KeltoController* controller, double seconds) {
  return controller->controller.confirm_shift_clip_offset_in_time(seconds);
}

// The offset is signed in both directions, so a move towards lower positions is a negative number,
// and the result must be read as signed too.
int64_t kelto_controller_shift_clip_offset_in_index(KeltoController* controller, int64_t offset) {
  return controller->controller.confirm_shift_clip_offset_in_index(offset);
}

bool kelto_controller_shift_clip(KeltoController* controller, int64_t position_offset,
                                 double time_offset) {
  return controller->controller.shift_clip(position_offset, time_offset);
}

void kelto_controller_update_clip_fade_in(KeltoController* controller, uint64_t clip_id,
                                          double seconds) {
  controller->controller.update_clip_fade_in(ClipId{clip_id}, seconds);
}

void kelto_controller_update_clip_fade_out(KeltoController* controller, uint64_t clip_id,
                                           double seconds) {
  controller->controller.update_clip_fade_out(ClipId{clip_id}, seconds);
}

void kelto_controller_adjust_clip_region(KeltoController* controller, uint64_t clip_id,
                                         double start, double end) {
  controller->controller.adjust_clip_track_region(ClipId{clip_id}, start, end);
}

void kelto_controller_cut_clip_by_region(KeltoController* controller, uint64_t clip_id, double from,
                                         double to) {
  controller->controller.cut_clip_by_region(ClipId{clip_id}, from, to);
}

uint64_t kelto_controller_split_clips_at(KeltoController* controller, double seconds,
                                         bool selected_only) {
  return controller->controller.split_clips_at(seconds, selected_only);
}

void kelto_controller_set_fade_of_selected_clips(KeltoController* controller, bool fade_in,
                                                 double seconds) {
  controller->controller.set_fade_of_selected_clips(fade_in, seconds);
}

void kelto_controller_select_clip(KeltoController* controller, uint64_t clip_id) {
  controller->controller.select_clip(ClipId{clip_id});
}

// Only reads the vector handle. The ids are copied into a local list, so the caller still owns the
// handle and must release it.
void kelto_controller_select_clips(KeltoController* controller, const KeltoU64Vector* track_ids,
                                   uint64_t style, double from, double to) {
  std::vector<TrackId> tracks;
  // A null handle means the same as an empty vector: the controller is called with no tracks.
  if (track_ids != nullptr) {
    for (uint64_t id : track_ids->values) {
      tracks.emplace_back(id);
    }
  }
  // The raw style number is turned into the controller's own selection style here, so the C side
  // never handles that type.
  controller->controller.select_clips(tracks, kelto::controllers::selection_style_from(style), from,
                                      to);
}

void kelto_controller_deselect_all_clips(KeltoController* controller) {
  controller->controller.deselect_all_clips();
}

bool kelto_controller_has_selected_clips(KeltoController* controller) {
  return controller->controller.has_selected_clips();
}

// Returns null for an unknown clip and does not return an empty string, which lets the caller tell
// a missing clip from one whose audio id is empty. A non-null result must be released with
// kelto_c_string_release.
char* kelto_clip_get_source_audio_id(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return clip ? kelto::ffi::copy_out(clip->source_audio_id) : nullptr;
}

KeltoAudioRegion kelto_clip_get_source_region(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  // The address is taken only when the clip exists, so region_of sees either a real region or
  // null.
  return region_of(clip ? &clip->source_region : nullptr);
}

KeltoAudioRegion kelto_clip_get_track_region(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return region_of(clip ? &clip->track_region : nullptr);
}

// As with the fade getters below, 0.0 is also the answer for an unknown clip.
double kelto_clip_get_source_audio_duration(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return clip ? clip->source_audio_duration : 0.0;
}

double kelto_clip_get_fade_in_duration(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return clip ? clip->fade_in_duration : 0.0;
}

double kelto_clip_get_fade_out_duration(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return clip ? clip->fade_out_duration : 0.0;
}

// The null test comes first and short-circuits, so an unknown clip reads as not selected.
bool kelto_clip_is_selected(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return clip && clip->is_selected;
}

bool kelto_clip_is_recording(KeltoController* controller, uint64_t clip_id) {
  const auto* clip = find(controller, clip_id);
  return clip && clip->is_recording;
}

// The caller owns the new vector and must hand it back to kelto_controller_u64_vector_release,
// which matches this new with delete.
KeltoU64Vector* kelto_controller_u64_vector_create(void) {
  return new KeltoU64Vector();
}

// Values keep the order in which they are added, and duplicates are kept. A null handle is
// ignored.
void kelto_controller_u64_vector_add(KeltoU64Vector* vector, uint64_t value) {
  if (vector != nullptr) {
    vector->values.push_back(value);
  }
}

// Null is allowed, since delete does nothing with it. The handle must not be used or released
// again afterwards.
void kelto_controller_u64_vector_release(KeltoU64Vector* vector) {
  delete vector;
}

}  // extern "C"
