/* The audio engine's flat function interface. Every function is called on the control (UI)
 * thread unless its comment says otherwise. Handles are opaque; whatever a function hands out is
 * owned by the caller and released with the matching release function. */
#ifndef HALVORY_ORVO_H
#define HALVORY_ORVO_H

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

/* The host's plugin-processing function, called on the audio thread for every mounted plugin:
 * processes frame_count frames of channel_count interleaved samples in place. */
typedef void (*OrvoPluginProcessFunction)(void* plugin, float* samples, uint64_t channel_count,
                                          uint64_t frame_count);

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
