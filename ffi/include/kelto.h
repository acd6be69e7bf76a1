/* The project model's flat function interface. Not thread-safe: call everything from the UI
 * thread. Identifiers are unsigned 64-bit; where a result may be "none" it is signed and -1 means
 * none. A plugin-slot owner is a track id, any negative value meaning the master. Texts are
 * NUL-terminated UTF-8; every text and list handed out belongs to the caller, who frees it with
 * the matching release function, and stays valid after later edits. */
#ifndef HALVORY_KELTO_H
#define HALVORY_KELTO_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a C caller drive the project model through one opaque controller that is passed to nearly
   every call. Callers look tracks, clips and chapters up by index to get their ids, then read or
   edit them by id. Lists come back as separate opaque objects that are walked with their own size
   and index functions and then released. The controller is created first and destroyed last. The
   incomplete types hide their layout, so a caller can hold pointers to them but cannot allocate,
   copy or measure them. */
typedef struct KeltoController KeltoController;
typedef struct KeltoU64Vector KeltoU64Vector;
typedef struct KeltoPluginSlotList KeltoPluginSlotList;
typedef struct KeltoAudioBufferList KeltoAudioBufferList;

/* Defined in full, unlike the opaque types above, because the region getters return it by value.
   Its field order and types are therefore part of the binary interface: changing them breaks
   callers that were compiled against the old layout. */
typedef struct KeltoAudioRegion {
  double from_sec;
  double to_sec;
} KeltoAudioRegion;

/* Controller, project file and engine synchronisation. */
KeltoController* kelto_controller_create(void);
/* Lists and texts obtained earlier are not covered by this call; they belong to the caller and
   still need their own release functions. */
void kelto_controller_destroy(KeltoController* controller);
/* True and false here do not line up with the load call below, which answers 0 for success.
   Testing both results the same way would take a successful load for a failure. */
bool kelto_controller_save_project_to(KeltoController* controller, const char* path);
/* 0 success, 1001 failure, 1002 saved by a newer version. */
uint64_t kelto_controller_load_project_from(KeltoController* controller, const char* path);
/* Ids and positions read before a reset describe the earlier project, so look them up again
   afterwards. */
void kelto_controller_reset_project(KeltoController* controller);
/* Compared with the file at `path`, or with a new project for the empty text. */
bool kelto_controller_has_project_changed(KeltoController* controller, const char* path);
/* The result is a snapshot, so its size and indices hold still while the caller edits the project
   in the middle of a loop. It goes back through kelto_audio_buffer_list_destroy. */
KeltoAudioBufferList* kelto_controller_copy_audio_buffers_in_use(KeltoController* controller);
uint64_t kelto_audio_buffer_list_get_size(const KeltoAudioBufferList* list);
/* Each call hands out a text of its own, separate from the list. A list of 3 entries read in full
   leaves four things to free: three texts with kelto_c_string_release and the list itself. */
char* kelto_audio_buffer_list_copy_at_index(const KeltoAudioBufferList* list, uint64_t index);
void kelto_audio_buffer_list_destroy(KeltoAudioBufferList* list);
bool kelto_controller_has_track_sequence_updated(KeltoController* controller);
bool kelto_controller_can_undo(KeltoController* controller);
bool kelto_controller_can_redo(KeltoController* controller);
/* Plugin slot changes stay outside the undo history, so undoing after a mount does not take the
   plugin out again; it reaches for an earlier undoable edit instead. */
void kelto_controller_undo(KeltoController* controller);
void kelto_controller_redo(KeltoController* controller);
/* Texts must come back here rather than go to the caller's own free or delete. They are allocated
   inside the library, and a caller linked to a different C runtime would hand the pointer to the
   wrong heap. */
void kelto_c_string_release(char* text);

/* Project settings. */
uint64_t kelto_project_get_samples_per_second(KeltoController* controller);
double kelto_project_get_pixels_per_second(KeltoController* controller);
double kelto_project_get_playhead_position_in_seconds(KeltoController* controller);
double kelto_project_get_master_gain(KeltoController* controller);
void kelto_controller_set_samples_per_second(KeltoController* controller, uint64_t rate);
double kelto_controller_set_pixels_per_second(KeltoController* controller, double value);
double kelto_controller_set_playhead_position_in_seconds(KeltoController* controller,
                                                         double seconds);
double kelto_controller_set_master_gain(KeltoController* controller, double gain);
/* The loudness an export is brought to; false (and the outputs untouched) when it exports the mix
 * as it is. Setting clamps to -40..-5 LUFS and -9..0 dBTP; it is kept with the project and is not
 * an undo step. */
bool kelto_project_get_loudness_target(KeltoController* controller, double* integrated_lufs,
                                       double* true_peak_dbtp);
void kelto_controller_set_loudness_target(KeltoController* controller, bool enabled,
                                          double integrated_lufs, double true_peak_dbtp);

/* Episode details: texts as the user typed them, the cover image a file path. */
typedef enum KeltoEpisodeField {
  KELTO_EPISODE_TITLE = 0,
  KELTO_EPISODE_SHOW = 1,
  KELTO_EPISODE_NUMBER = 2,
  KELTO_EPISODE_SEASON = 3,
  KELTO_EPISODE_YEAR = 4,
  KELTO_EPISODE_DESCRIPTION = 5,
  KELTO_EPISODE_GENRE = 6,
  KELTO_EPISODE_LANGUAGE = 7,
  KELTO_EPISODE_COVER_IMAGE = 8,
  KELTO_EPISODE_FIELD_COUNT = 9
} KeltoEpisodeField;
/* "" when unset or for an unknown field. */
char* kelto_project_copy_episode_field(KeltoController* controller, uint32_t field);
/* Sets every field at once as one undo step; `values` holds KELTO_EPISODE_FIELD_COUNT texts
 * (NULL or "" leaves a field unset). Nothing happens, and no undo step is made, when nothing
 * changes, or when a text is not UTF-8. */
void kelto_controller_set_episode_details(KeltoController* controller, const char* const* values);

/* Tracks. */
uint64_t kelto_controller_get_number_of_tracks(KeltoController* controller);
/* Turns a position into an id; kelto_controller_index_of_track goes the other way. Test for -1
   before passing the result on: as a uint64_t track id it becomes 18446744073709551615, and as a
   plugin-slot owner it silently means the master. */
int64_t kelto_controller_get_track_id_at_index(KeltoController* controller, uint64_t position);
int64_t kelto_controller_index_of_track(KeltoController* controller, uint64_t track_id);
/* Answers a position, while arming takes an id. To act on the armed track, check for -1, then pass
   the position to kelto_controller_get_track_id_at_index and use the id it gives. */
int64_t kelto_controller_index_of_armed_track(KeltoController* controller);
int64_t kelto_controller_index_of_selected_track(KeltoController* controller);
uint64_t kelto_controller_add_track(KeltoController* controller, uint64_t position);
void kelto_controller_swap_tracks(KeltoController* controller, uint64_t a, uint64_t b);
/* Takes a position, although the naming, selecting and arming calls below take ids. Both are
   uint64_t, so the compiler accepts either: passing the id 7 would address the track at position
   7. */
void kelto_controller_delete_track(KeltoController* controller, uint64_t position);
void kelto_controller_set_track_name(KeltoController* controller, uint64_t track_id,
                                     const char* name);
void kelto_controller_select_track(KeltoController* controller, uint64_t track_id);
void kelto_controller_arm_track_for_recording(KeltoController* controller, uint64_t track_id);
char* kelto_track_copy_name(KeltoController* controller, uint64_t track_id);
bool kelto_track_is_selected(KeltoController* controller, uint64_t track_id);
bool kelto_track_is_armed_for_recording(KeltoController* controller, uint64_t track_id);
bool kelto_track_is_mute(KeltoController* controller, uint64_t track_id);
bool kelto_track_is_solo(KeltoController* controller, uint64_t track_id);
double kelto_track_input_gain(KeltoController* controller, uint64_t track_id);
double kelto_track_output_gain(KeltoController* controller, uint64_t track_id);
double kelto_track_set_input_gain(KeltoController* controller, uint64_t track_id, double gain);
double kelto_track_set_output_gain(KeltoController* controller, uint64_t track_id, double gain);
/* There is no call that sets mute to a given state. A caller that wants the track muted, whatever
   it was before, has to read kelto_track_is_mute first and toggle only when the two differ; the
   same goes for solo. */
bool kelto_track_toggle_mute(KeltoController* controller, uint64_t track_id);
bool kelto_track_toggle_solo(KeltoController* controller, uint64_t track_id);

/* Clips. */
uint64_t kelto_controller_get_number_of_clips(KeltoController* controller, uint64_t track_id);
int64_t kelto_controller_get_clip_id_at_index(KeltoController* controller, uint64_t track_id,
                                              uint64_t index);
void kelto_controller_add_clip(KeltoController* controller, uint64_t track_id, const char* audio_id,
                               double source_audio_duration, double source_from, double source_to,
                               double track_from, double track_to);
/* The new clip's id; -1 (as unsigned) when the position names no track. */
uint64_t kelto_controller_import_clip(KeltoController* controller, uint64_t track_position,
                                      const char* audio_id, double duration, double start);
void kelto_controller_delete_clip(KeltoController* controller, uint64_t clip_id);
void kelto_controller_delete_all_selected_clips(KeltoController* controller);
bool kelto_controller_delete_clip_and_remove_gap(KeltoController* controller, uint64_t clip_id);
void kelto_controller_remove_gap(KeltoController* controller, uint64_t track_id, double seconds);
/* Removes [from, to) from every track, moving later clips and chapters left by its length and
   removing the chapters inside it (the last moves to `from` when none starts there), as one undo
   step; false when nothing changed. */
bool kelto_controller_delete_and_close_gap(KeltoController* controller, double from, double to);
/* Moves every clip from `at` on and every chapter after it right by `length`, splitting the clips
   holding `at`, as one undo step; false when nothing changed. */
bool kelto_controller_insert_silence(KeltoController* controller, double at, double length);
/* Shortens each of the `count` pauses (starts[i], lengths[i]) longer than `keep` to `keep`,
   removing its middle, on every track; the chapters follow. One undo step; answers how many
   pauses were shortened. */
uint64_t kelto_controller_shorten_pauses(KeltoController* controller, uint64_t count,
                                         const double* starts, const double* lengths, double keep);
/* Points every clip playing `from[i]` at `to[i]`, `durations[i]` seconds long, for the `count`
   links, as one undo step; answers how many clips changed. */
uint64_t kelto_controller_relink_audio(KeltoController* controller, uint64_t count,
                                       const char* const* from, const char* const* to,
                                       const double* durations);
void kelto_controller_copy_clips_to_clipboard(KeltoController* controller, bool cut);
void kelto_controller_copy_clips_in_region(KeltoController* controller, uint64_t first_position,
                                           uint64_t end_position, double from, double to);
void kelto_controller_cut_clips_in_region(KeltoController* controller, uint64_t first_position,
                                          uint64_t end_position, double from, double to);
void kelto_controller_delete_clips_in_region(KeltoController* controller, uint64_t first_position,
                                             uint64_t end_position, double from, double to);
bool kelto_controller_can_paste(KeltoController* controller);
double kelto_controller_paste_clips_to_track(KeltoController* controller, double seconds);
double kelto_controller_shift_clip_offset_in_time(KeltoController* controller, double seconds);
int64_t kelto_controller_shift_clip_offset_in_index(KeltoController* controller, int64_t offset);
bool kelto_controller_shift_clip(KeltoController* controller, int64_t position_offset,
                                 double time_offset);
void kelto_controller_update_clip_fade_in(KeltoController* controller, uint64_t clip_id,
                                          double seconds);
void kelto_controller_update_clip_fade_out(KeltoController* controller, uint64_t clip_id,
                                           double seconds);
void kelto_controller_adjust_clip_region(KeltoController* controller, uint64_t clip_id,
                                         double start, double end);
void kelto_controller_cut_clip_by_region(KeltoController* controller, uint64_t clip_id, double from,
                                         double to);
/* Splits at `seconds` every clip holding it strictly inside (only the selected ones when
   `selected_only`), as one undo step; answers how many were split. */
uint64_t kelto_controller_split_clips_at(KeltoController* controller, double seconds,
                                         bool selected_only);
/* Sets the fade-in (or fade-out) of every selected clip, as one undo step. */
void kelto_controller_set_fade_of_selected_clips(KeltoController* controller, bool fade_in,
                                                 double seconds);
void kelto_controller_select_clip(KeltoController* controller, uint64_t clip_id);
void kelto_controller_select_clips(KeltoController* controller, const KeltoU64Vector* track_ids,
                                   uint64_t style, double from, double to);
void kelto_controller_deselect_all_clips(KeltoController* controller);
bool kelto_controller_has_selected_clips(KeltoController* controller);
/* Null when the clip does not exist. */
char* kelto_clip_get_source_audio_id(KeltoController* controller, uint64_t clip_id);
KeltoAudioRegion kelto_clip_get_source_region(KeltoController* controller, uint64_t clip_id);
KeltoAudioRegion kelto_clip_get_track_region(KeltoController* controller, uint64_t clip_id);
double kelto_clip_get_source_audio_duration(KeltoController* controller, uint64_t clip_id);
double kelto_clip_get_fade_in_duration(KeltoController* controller, uint64_t clip_id);
double kelto_clip_get_fade_out_duration(KeltoController* controller, uint64_t clip_id);
bool kelto_clip_is_selected(KeltoController* controller, uint64_t clip_id);
bool kelto_clip_is_recording(KeltoController* controller, uint64_t clip_id);
KeltoU64Vector* kelto_controller_u64_vector_create(void);
void kelto_controller_u64_vector_add(KeltoU64Vector* vector, uint64_t value);
void kelto_controller_u64_vector_release(KeltoU64Vector* vector);

/* Chapters, indexed in start-time order. */
uint64_t kelto_controller_get_number_of_chapters(KeltoController* controller);
int64_t kelto_controller_get_chapter_id_at_index(KeltoController* controller, uint64_t index);
void kelto_controller_add_chapter(KeltoController* controller, double start_seconds);
void kelto_controller_delete_chapter(KeltoController* controller, uint64_t chapter_id);
void kelto_controller_shift_chapter(KeltoController* controller, uint64_t chapter_id,
                                    double start_seconds);
void kelto_controller_select_chapter(KeltoController* controller, uint64_t chapter_id);
void kelto_controller_deselect_chapter(KeltoController* controller);
bool kelto_controller_has_selected_chapters(KeltoController* controller);
char* kelto_chapter_copy_title(KeltoController* controller, uint64_t chapter_id);
double kelto_chapter_from_sec(KeltoController* controller, uint64_t chapter_id);
bool kelto_chapter_is_selected(KeltoController* controller, uint64_t chapter_id);
void kelto_chapter_set_title(KeltoController* controller, uint64_t chapter_id, const char* title);
/* "" when unset or for an unknown chapter. */
char* kelto_chapter_copy_url(KeltoController* controller, uint64_t chapter_id);
char* kelto_chapter_copy_image(KeltoController* controller, uint64_t chapter_id);
/* Title, URL and image of one chapter as one undo step; a NULL or "" URL or image is unset.
 * Nothing happens when nothing changes, the title is NULL, or a text is not UTF-8. */
void kelto_controller_set_chapter_details(KeltoController* controller, uint64_t chapter_id,
                                          const char* title, const char* url, const char* image);

/* Recording. */
bool kelto_controller_is_recording(KeltoController* controller);
void kelto_controller_start_recording(KeltoController* controller, const char* audio_id);
/* The audio id is given once, when recording starts. This call and the one that ends the recording
   take just the controller, which carries the recording in progress between them. The result is
   signed, so -1 has to be handled as none. */
int64_t kelto_controller_update_recording(KeltoController* controller);
bool kelto_controller_end_recording(KeltoController* controller);

/* Plugin slots; none of these is undoable. */
void kelto_controller_mount_plugin(KeltoController* controller, int64_t owner,
                                   uint64_t slot_position, const char* description_id,
                                   const char* plugin_name, const uint8_t* state,
                                   uint64_t state_size, int64_t* new_slot_id,
                                   int64_t* replaced_slot_id);
/* The removed slot's id comes back through the pointer, which is signed so that it can also say
   none. Check it for -1 before using it as an unsigned slot id. */
void kelto_controller_unmount_plugin(KeltoController* controller, int64_t owner,
                                     uint64_t slot_position, int64_t* removed_slot_id);
/* The owners may differ, so plugins can trade places across tracks or with the master. Owner 5 at
   position 0 and owner -1 at position 2 exchanges a slot of track 5 with one of the master. */
void kelto_controller_swap_plugins(KeltoController* controller, int64_t owner_a,
                                   uint64_t position_a, int64_t owner_b, uint64_t position_b);
/* Bridges the two ways of naming a slot: mounting, unmounting and swapping use owner and position,
   while the name, state and bypass calls below use the slot id. */
int64_t kelto_controller_get_plugin_slot_id(KeltoController* controller, int64_t owner,
                                            uint64_t slot_position);
char* kelto_controller_copy_plugin_description_id(KeltoController* controller, uint64_t slot_id);
char* kelto_controller_copy_plugin_name(KeltoController* controller, uint64_t slot_id);
/* First half of a two-step read: ask for the size, allocate that many bytes, then call
   kelto_controller_copy_plugin_state. Check for -1 before converting, because as an unsigned size
   it would request an enormous buffer. */
int64_t kelto_controller_get_plugin_state_size(KeltoController* controller, uint64_t slot_id);
/* Fills a buffer the caller owns, unlike the text getters, so nothing here goes to a release
   function. Check the result before using the bytes. */
bool kelto_controller_copy_plugin_state(KeltoController* controller, uint64_t slot_id,
                                        uint64_t size, uint8_t* destination);
/* The state is raw bytes with an explicit length, not text, so it may contain zero bytes and must
   not be measured with strlen. */
void kelto_controller_set_plugin_state(KeltoController* controller, uint64_t slot_id,
                                       const uint8_t* bytes, uint64_t size);
bool kelto_controller_get_is_plugin_bypassed(KeltoController* controller, uint64_t slot_id);
void kelto_controller_set_is_plugin_bypassed(KeltoController* controller, uint64_t slot_id,
                                             bool bypassed);
/* Gathers slots of different owners into one snapshot. The three getters below describe the same
   entry when given the same index, so one loop up to the list's size reads id, owner and slot
   index together. */
KeltoPluginSlotList* kelto_controller_create_plugin_slot_list(KeltoController* controller);
uint64_t kelto_plugin_slot_list_get_size(const KeltoPluginSlotList* list);
uint64_t kelto_plugin_slot_list_get_slot_id_at_index(const KeltoPluginSlotList* list,
                                                     uint64_t index);
/* Signed, unlike its two neighbours, because the owner can be the master. Test for any negative
   value instead of comparing with -1. */
int64_t kelto_plugin_slot_list_get_track_id_at_index(const KeltoPluginSlotList* list,
                                                     uint64_t index);
uint64_t kelto_plugin_slot_list_get_slot_index_at_index(const KeltoPluginSlotList* list,
                                                        uint64_t index);
void kelto_plugin_slot_list_release(KeltoPluginSlotList* list);

/* Recent projects. */
void kelto_recent_files_set_cache_file_path(KeltoController* controller, const char* path);
void kelto_recent_files_insert_or_update_entry(KeltoController* controller, const char* path);
uint64_t kelto_recent_files_number_of_entries(KeltoController* controller);
/* Reads from the controller and not from a snapshot, so inserting or deleting entries during a
   loop can shift the indices. Fetch the count again after such a change, and release each text. */
char* kelto_recent_files_copy_entry_at_index(KeltoController* controller, uint64_t index);
/* Identifies the entry by its path, so an index from an earlier listing is no use here; copy the
   entry's text first and pass that. */
void kelto_recent_files_delete_entry(KeltoController* controller, const char* path);
void kelto_recent_files_clear_all_entries(KeltoController* controller);

/* Update check. */
void kelto_controller_start_check_version_process(KeltoController* controller,
                                                  const char* configuration_path,
                                                  const char* current_version,
                                                  const char* build_id);
void kelto_controller_update(KeltoController* controller);
/* The version to offer, or the empty text. */
char* kelto_controller_get_prompt_app_version(KeltoController* controller);
void kelto_controller_ignore_latest_app_version(KeltoController* controller,
                                                const char* configuration_path);

#ifdef __cplusplus
}
#endif

#endif
