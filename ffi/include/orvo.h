/* The audio engine's flat function interface. Every function is called on the control (UI)
 * thread unless its comment says otherwise. Handles are opaque; whatever a function hands out is
 * owned by the caller and released with the matching release function. */
#ifndef HALVORY_ORVO_H
#define HALVORY_ORVO_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One waveform column. */
typedef struct OrvoDecimatedSample {
  float min;
  float max;
} OrvoDecimatedSample;

/* Left and right levels. */
typedef struct OrvoLevelPair {
  float left;
  float right;
} OrvoLevelPair;

typedef struct OrvoDecimatedSampleArray OrvoDecimatedSampleArray;
typedef struct OrvoAudioEngine OrvoAudioEngine;
typedef struct OrvoAudioEngineUpdates OrvoAudioEngineUpdates;
typedef struct OrvoPlaybackSequence OrvoPlaybackSequence;
typedef struct OrvoPauseSearch OrvoPauseSearch;
typedef struct OrvoPluginSubstitutionMap OrvoPluginSubstitutionMap;
typedef struct OrvoChapterSequence OrvoChapterSequence;
typedef struct OrvoEpisodeTag OrvoEpisodeTag;

/* EBU R128 figures. Silence has an integrated loudness and peaks of minus infinity (-INFINITY);
 * a mono mix is measured as one channel of weight 1, 3 LU below the same on both sides. */
typedef struct OrvoLoudness {
  double integrated_lufs;
  double range_lu;
  double true_peak_dbtp;
  double sample_peak_dbfs;
} OrvoLoudness;

/* A measurement (mix only) or a normalised export: the mix as rendered, the file as written and
 * read back, the gain applied, and the share of 400 ms blocks in which the limiter lowered it. */
typedef struct OrvoLoudnessReport {
  OrvoLoudness mix;
  OrvoLoudness written;
  uint8_t has_written; /* 0 or 1 */
  double gain_db;
  uint8_t limiter_engaged; /* 0 or 1 */
  double limited_fraction;
} OrvoLoudnessReport;

/* The master output's loudness during playback: the last 400 ms and 3 s. */
typedef struct OrvoLiveLoudness {
  double momentary_lufs;
  double short_term_lufs;
} OrvoLiveLoudness;

/* One slot of a full plugin layout. */
typedef struct OrvoPluginSlotLayoutEntry {
  void* plugin;
  uint8_t bypassed; /* 0 or 1 */
} OrvoPluginSlotLayoutEntry;

/* One of a record's two payload words; which member is meant depends on the record's type. */
typedef union OrvoAudioEngineUpdateField {
  uint8_t flag;
  double number;
  char* text; /* owned by the record */
  void* handle;
} OrvoAudioEngineUpdateField;

/* The kinds of engine event, with what their two payload words hold. */
typedef enum OrvoAudioEngineUpdateType {
  ORVO_UPDATE_PLAYBACK_STATE_CHANGED = 0,  /* a flag */
  ORVO_UPDATE_RECORDING_STATE_CHANGED = 1, /* a flag, b path */
  ORVO_UPDATE_BUFFER_CREATED = 2,          /* a id, b duration */
  ORVO_UPDATE_BUFFER_UPDATED = 3,          /* a id */
  ORVO_UPDATE_BUFFER_COMPLETED = 4,        /* a id */
  ORVO_UPDATE_IMPORT_FAILED = 5,           /* a path, b error */
  ORVO_UPDATE_MASTER_CACHE_UPDATED = 6,
  ORVO_UPDATE_EXPORT_STARTED = 7,
  ORVO_UPDATE_EXPORT_PROGRESS = 8,  /* a total, b done */
  ORVO_UPDATE_EXPORT_FINISHED = 9,  /* a path, b error */
  ORVO_UPDATE_PLUGIN_RETURNED = 10, /* a handle */
  /* a path, b error: the take stopped, its file keeps what was written */
  ORVO_UPDATE_RECORDING_FAILED = 11,
  /* a error ("cancelled" for a cancelled one) or NULL: a measurement ended, its report is the
   * engine's last */
  ORVO_UPDATE_LOUDNESS_MEASURED = 12
} OrvoAudioEngineUpdateType;

/* An engine event; `type` is one of OrvoAudioEngineUpdateType. */
typedef struct OrvoAudioEngineUpdate {
  uint32_t type;
  OrvoAudioEngineUpdateField a;
  OrvoAudioEngineUpdateField b;
} OrvoAudioEngineUpdate;

/* The host's plugin-processing function, called on the audio thread for every mounted plugin:
 * processes frame_count frames of channel_count interleaved samples in place. */
typedef void (*OrvoPluginProcessFunction)(void* plugin, float* samples, uint64_t channel_count,
                                          uint64_t frame_count);

/* Engine lifecycle, version and updates. */
OrvoAudioEngine* orvo_audio_engine_create(void);
void orvo_audio_engine_release(OrvoAudioEngine* engine);
void orvo_audio_engine_reset(OrvoAudioEngine* engine);
char* orvo_get_version(void);
void orvo_c_string_release(char* text);
/* Everything collected since the last call. */
OrvoAudioEngineUpdates* orvo_audio_engine_update(OrvoAudioEngine* engine);
uint64_t orvo_audio_engine_updates_get_size(const OrvoAudioEngineUpdates* updates);
/* A copy with its own strings; the index must be below the size. */
OrvoAudioEngineUpdate* orvo_audio_engine_update_copy_at_index(const OrvoAudioEngineUpdates* updates,
                                                              uint64_t index);
void orvo_audio_engine_update_release(OrvoAudioEngineUpdate* update);
void orvo_audio_engine_updates_release(OrvoAudioEngineUpdates* updates);

/* Transport and device properties; neutral answers before the device was prepared. */
void orvo_audio_engine_start_playback(OrvoAudioEngine* engine);
void orvo_audio_engine_stop_playback(OrvoAudioEngine* engine);
bool orvo_audio_engine_is_playing(OrvoAudioEngine* engine);
bool orvo_audio_engine_is_recording(OrvoAudioEngine* engine);
double orvo_audio_engine_get_playhead_position(OrvoAudioEngine* engine);
void orvo_audio_engine_set_playhead_position(OrvoAudioEngine* engine, double seconds);
uint32_t orvo_audio_engine_get_sample_rate(OrvoAudioEngine* engine);
uint32_t orvo_audio_engine_get_buffer_size(OrvoAudioEngine* engine);
uint16_t orvo_audio_engine_get_input_channel_count(OrvoAudioEngine* engine);
uint16_t orvo_audio_engine_get_master_output_channel_count(OrvoAudioEngine* engine);
uint16_t orvo_audio_engine_get_output_channel_count_at_index(OrvoAudioEngine* engine,
                                                             uint64_t index);

/* Gains (setters take a normalized decibel value, getters answer the magnitude) and levels
 * (left and right in decibels). */
void orvo_audio_engine_set_input_gain(OrvoAudioEngine* engine, float normalized);
void orvo_audio_engine_set_output_gain_at_index(OrvoAudioEngine* engine, uint64_t index,
                                                float normalized);
void orvo_audio_engine_set_master_output_gain(OrvoAudioEngine* engine, float normalized);
float orvo_audio_engine_get_input_gain(OrvoAudioEngine* engine);
float orvo_audio_engine_get_output_gain_at_index(OrvoAudioEngine* engine, uint64_t index);
float orvo_audio_engine_get_master_output_gain(OrvoAudioEngine* engine);
OrvoLevelPair orvo_audio_engine_get_input_peak_level(OrvoAudioEngine* engine);
OrvoLevelPair orvo_audio_engine_get_input_average_level(OrvoAudioEngine* engine);
OrvoLevelPair orvo_audio_engine_get_output_peak_level_at_index(OrvoAudioEngine* engine,
                                                               uint64_t index);
OrvoLevelPair orvo_audio_engine_get_output_average_level_at_index(OrvoAudioEngine* engine,
                                                                  uint64_t index);
OrvoLevelPair orvo_audio_engine_get_master_output_peak_level(OrvoAudioEngine* engine);
OrvoLevelPair orvo_audio_engine_get_master_output_average_level(OrvoAudioEngine* engine);

/* Playback sequence: create, add clips, then hand it over, which consumes it. */
OrvoPlaybackSequence* orvo_playback_sequence_create(uint64_t track_count);
bool orvo_playback_sequence_add_clip(OrvoPlaybackSequence* sequence, uint64_t track_index,
                                     const char* buffer_id, OrvoAudioEngine* engine,
                                     double buffer_position, double start, double end,
                                     double fade_in, double fade_out);
void orvo_audio_engine_take_and_reset_playback_sequence(OrvoAudioEngine* engine,
                                                        OrvoPlaybackSequence* sequence);

/* Pause search: create it with the timeline's rate, add each track's clips (as for a playback
 * sequence) and gain, start it; it runs on threads of its own, reading the decoded samples with
 * the fades and gains applied, while the caller polls it. A pause is at least `min_pause` seconds
 * during which every track's 10 ms RMS level stays below `threshold_db` dBFS, with sound before
 * and after it. Releasing it cancels a search that still runs and waits for it. */
OrvoPauseSearch* orvo_pause_search_create(uint32_t sample_rate);
bool orvo_pause_search_add_clip(OrvoPauseSearch* search, uint64_t track_index,
                                const char* buffer_id, OrvoAudioEngine* engine,
                                double buffer_position, double start, double end, double fade_in,
                                double fade_out);
/* The track's output fader as the model keeps it (0 … 1), heard as playback hears it. */
void orvo_pause_search_set_track_gain(OrvoPauseSearch* search, uint64_t track_index,
                                      float normalized);
/* False when it was started already. */
bool orvo_pause_search_start(OrvoPauseSearch* search, double threshold_db, double min_pause);
void orvo_pause_search_cancel(OrvoPauseSearch* search);
/* 0..1; 1 once finished. */
double orvo_pause_search_get_progress(const OrvoPauseSearch* search);
bool orvo_pause_search_is_finished(const OrvoPauseSearch* search);
bool orvo_pause_search_was_cancelled(const OrvoPauseSearch* search);
/* The pauses found, in time order, once finished (none before). */
uint64_t orvo_pause_search_get_number_of_pauses(const OrvoPauseSearch* search);
double orvo_pause_search_get_pause_start(const OrvoPauseSearch* search, uint64_t index);
double orvo_pause_search_get_pause_length(const OrvoPauseSearch* search, uint64_t index);
void orvo_pause_search_release(OrvoPauseSearch* search);

/* Recording into a WAV file at `path`; the track at `track_index` is muted meanwhile. False
 * before the device was prepared, without inputs, or for a path that is not UTF-8. */
bool orvo_audio_engine_start_recording(OrvoAudioEngine* engine, uint64_t track_index,
                                       const char* path);
void orvo_audio_engine_stop_recording(OrvoAudioEngine* engine);

/* Plugins. A channel index of 0 to 15 addresses a track strip, any negative one the master.
 * Instances taken out of the audio thread come back as PluginReturned updates. */
void orvo_audio_engine_mount_plugin_at_slot(OrvoAudioEngine* engine, int64_t channel, uint64_t slot,
                                            void* plugin);
void orvo_audio_engine_bypass_plugin_at_slot(OrvoAudioEngine* engine, int64_t channel,
                                             uint64_t slot, bool bypassed);
void orvo_audio_engine_unmount_plugin_at_slot(OrvoAudioEngine* engine, int64_t channel,
                                              uint64_t slot);
void orvo_audio_engine_unmount_all_plugins(OrvoAudioEngine* engine);
/* Exactly 68 entries: track strips 0 to 15 with four slots each, then the master's four. */
void orvo_audio_engine_update_plugin_slot_layout(OrvoAudioEngine* engine,
                                                 const OrvoPluginSlotLayoutEntry* entries,
                                                 uint64_t count);
/* Whether a slot holds `plugin` as the commands sent so far leave it; a PluginReturned for a
   plugin mounted again since is stale, and another one follows when it leaves. */
bool orvo_audio_engine_is_plugin_mounted(OrvoAudioEngine* engine, void* plugin);
OrvoPluginSubstitutionMap* orvo_plugin_substitution_map_create(void);
void orvo_plugin_substitution_map_insert(OrvoPluginSubstitutionMap* map, void* live,
                                         void* export_copy);
void orvo_plugin_substitution_map_release(OrvoPluginSubstitutionMap* map);

/* Export: chapters for the MP3 tag, then the export itself, which copies the chapters and the
 * substitution map so the caller may release both right after the call. */
OrvoChapterSequence* orvo_chapter_sequence_create(void);
void orvo_chapter_sequence_add_chapter(OrvoChapterSequence* chapters, const char* title,
                                       double start_seconds);
void orvo_chapter_sequence_release(OrvoChapterSequence* chapters);
void orvo_audio_engine_export_to_file(OrvoAudioEngine* engine, const char* path, uint8_t is_mp3,
                                      uint32_t channel_count, uint32_t sample_rate,
                                      uint32_t buffer_size, const OrvoChapterSequence* chapters,
                                      const OrvoPluginSubstitutionMap* substitutions);
/* As export_to_file, normalised to integrated_lufs with the true peak at most true_peak_dbtp:
 * the mix is rendered once with measure_substitutions' plugin copies and only measured, then
 * again with write_substitutions' (a second, fresh set of copies) into the file, through the
 * gain and, where the peak needs it, a true-peak limiter. Progress runs over both renderings;
 * the file appears under `path` only once complete, and a cancelled export leaves none there.
 * The report is in place when EXPORT_FINISHED arrives. */
void orvo_audio_engine_export_to_file_at_loudness(
    OrvoAudioEngine* engine, const char* path, uint8_t is_mp3, uint32_t channel_count,
    uint32_t sample_rate, uint32_t buffer_size, const OrvoChapterSequence* chapters,
    double integrated_lufs, double true_peak_dbtp,
    const OrvoPluginSubstitutionMap* measure_substitutions,
    const OrvoPluginSubstitutionMap* write_substitutions);
/* As add_chapter, with a link (url, "" or NULL for none) and a JPEG or PNG image file
 * (image_path, "" or NULL for none). The MP3 tag takes the image scaled to at most 1400 px a side
 * as JPEG; a missing image is left out with a warning. */
void orvo_chapter_sequence_add_chapter_with_details(OrvoChapterSequence* chapters,
                                                    const char* title, double start_seconds,
                                                    const char* url, const char* image_path);

/* The episode's texts (UTF-8) for the MP3 tag (ID3v2.3) or the WAV file's LIST/INFO chunk. */
enum {
  ORVO_EPISODE_TITLE = 0,
  ORVO_EPISODE_SHOW = 1,
  ORVO_EPISODE_NUMBER = 2,
  ORVO_EPISODE_SEASON = 3,
  ORVO_EPISODE_YEAR = 4,
  ORVO_EPISODE_DESCRIPTION = 5,
  ORVO_EPISODE_GENRE = 6,           /* "Podcast" in the MP3 tag when left empty */
  ORVO_EPISODE_LANGUAGE = 7,        /* an ISO 639-2 code, "eng" */
  ORVO_EPISODE_COVER_IMAGE_PATH = 8 /* a JPEG or PNG file, written as it is */
};
OrvoEpisodeTag* orvo_episode_tag_create(void);
/* Sets one field; NULL or "" clears it, an unknown field is ignored. */
void orvo_episode_tag_set_text(OrvoEpisodeTag* tag, uint32_t field, const char* value);
void orvo_episode_tag_release(OrvoEpisodeTag* tag);

/* One export. A zero channel count, sample rate, buffer size or bit rate takes the default: 2
 * channels, 48000 Hz, 256 frames, 128 kbit/s constant. */
typedef struct OrvoExportSettings {
  const char* path; /* UTF-8; the chapters file goes beside it as <name>.chapters.json */
  uint8_t is_mp3;
  uint32_t channel_count;
  uint32_t sample_rate;
  uint32_t buffer_size;
  uint32_t mp3_bitrate_kbps; /* 64, 96, 128, 160 or 192; another fails to start */
  uint8_t mp3_vbr;           /* an average bit rate of mp3_bitrate_kbps (LAME ABR) */
  uint8_t json_chapters;     /* also <name>.chapters.json and its chapter images */
  /* The name the file is published under when `path` is a partial file renamed once complete:
   * it names the chapters file and its images. NULL or "" for `path` itself. */
  const char* published_path;
  uint8_t has_loudness_target;
  double target_lufs;
  double true_peak_dbtp;
  const OrvoChapterSequence* chapters; /* NULL for none */
  const OrvoEpisodeTag* episode;       /* NULL for none */
  /* The plugin copies to render with; with a loudness target these measure, and
   * second_pass_substitutions' (a second, fresh set) write. */
  const OrvoPluginSubstitutionMap* substitutions;
  const OrvoPluginSubstitutionMap* second_pass_substitutions;
} OrvoExportSettings;
/* Copies what settings points to, so the caller may release it right after the call. */
void orvo_audio_engine_export(OrvoAudioEngine* engine, const OrvoExportSettings* settings);
/* What an export of `chapters` (NULL for none) with `episode` (NULL for none) over `length`
 * seconds would warn of, one warning per line, before it starts; "" for none. Callable on any
 * thread; free the text with orvo_c_string_release. */
char* orvo_copy_export_checks(const OrvoChapterSequence* chapters, const OrvoEpisodeTag* episode,
                              double length, uint8_t is_mp3, uint8_t json_chapters);
/* The warnings of the last export that completed, one per line; "" for none. Free the text with
 * orvo_c_string_release. In place when EXPORT_FINISHED arrives. */
char* orvo_audio_engine_copy_export_warnings(OrvoAudioEngine* engine);
/* Renders the mix offline and measures it, writing nothing: its start and progress as
 * EXPORT_STARTED and EXPORT_PROGRESS, its end as LOUDNESS_MEASURED. It shares the export worker:
 * an export or measurement started meanwhile drops it unreported; cancel_export stops it. */
void orvo_audio_engine_measure_loudness(OrvoAudioEngine* engine, uint32_t channel_count,
                                        uint32_t sample_rate, uint32_t buffer_size,
                                        const OrvoPluginSubstitutionMap* substitutions);
void orvo_audio_engine_cancel_export(OrvoAudioEngine* engine);
/* The report of the last measurement or normalised export that finished; false when none has. */
bool orvo_audio_engine_copy_loudness_report(OrvoAudioEngine* engine, OrvoLoudnessReport* out);
/* The figures of a WAV or MP3 file (by its extension); false when it cannot be read. Any
 * thread; reads the whole file. */
bool orvo_measure_file_loudness(const char* path, OrvoLoudness* out);
/* Minus infinity for both while silent or not playing. */
OrvoLiveLoudness orvo_audio_engine_get_master_loudness(OrvoAudioEngine* engine);

/* Import: results arrive as updates. */
void orvo_audio_engine_create_buffer_from_file(OrvoAudioEngine* engine, const char* path);
/* Whether the buffer of `buffer_id` exists and every chunk of it has been read. */
bool orvo_audio_engine_is_buffer_complete(OrvoAudioEngine* engine, const char* buffer_id);

/* Waveform columns of a buffer, or of "cache:///master"; never null. */
OrvoDecimatedSampleArray* orvo_audio_engine_copy_decimated_samples(OrvoAudioEngine* engine,
                                                                   const char* buffer_id,
                                                                   double start, double end,
                                                                   double pixels_per_second);

/* The audio device layer's calls. prepare and stop never overlap process. process runs on the
 * audio thread and never locks, allocates or frees. */
void orvo_audio_engine_prepare_audio_io(OrvoAudioEngine* engine, uint32_t buffer_size,
                                        uint32_t input_channel_count, uint32_t output_channel_count,
                                        OrvoPluginProcessFunction plugin_function,
                                        double sample_rate);
void orvo_audio_engine_process_audio_io(OrvoAudioEngine* engine, const float* const* inputs,
                                        uint64_t input_channel_count, float* const* outputs,
                                        uint64_t output_channel_count, uint64_t frame_count);
void orvo_audio_engine_stop_audio_io(OrvoAudioEngine* engine);

/* Limits and conversions; callable on any thread. */
uint64_t orvo_get_output_channel_strip_count_max(void);
uint64_t orvo_get_plugin_slot_count_max_per_output_channel(void);
float orvo_normalize_decibel(float decibel);
float orvo_decibel_to_magnitude(float decibel);
float orvo_magnitude_to_decibel(float magnitude);
/* The fade gain at `time` of a clip from playback_start to playback_stop. */
double orvo_region_envelope_calculate_gain(double time, double playback_start, double playback_stop,
                                           double fade_in_end, double fade_out_start);

/* Waveform columns. The index must be below the length. */
uint64_t orvo_decimated_sample_array_get_length(const OrvoDecimatedSampleArray* array);
OrvoDecimatedSample orvo_decimated_sample_array_get_at_index(const OrvoDecimatedSampleArray* array,
                                                             uint64_t index);
void orvo_decimated_sample_array_release(OrvoDecimatedSampleArray* array);

#ifdef __cplusplus
}
#endif

#endif
