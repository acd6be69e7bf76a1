#include "orvo.h"
#include "orvo/playback/playback_sequence.h"
#include "orvo/signals/channel_strips/output_strip.h"
#include "orvo/signals/decibel.h"

extern "C" {

uint64_t orvo_get_output_channel_strip_count_max(void) {
  return orvo::max_output_channels;
}

uint64_t orvo_get_plugin_slot_count_max_per_output_channel(void) {
  return orvo::plugin_slots_per_strip;
}

float orvo_normalize_decibel(float decibel) {
  return orvo::normalize_decibel(decibel);
}

float orvo_decibel_to_magnitude(float decibel) {
  return orvo::decibel_to_magnitude(decibel);
}

float orvo_magnitude_to_decibel(float magnitude) {
  return orvo::magnitude_to_decibel(magnitude);
}

}  // extern "C"
