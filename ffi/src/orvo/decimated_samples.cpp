/*
 * Hands a reduced form of a buffer's audio, as minimum and maximum pairs, to C callers. A copy
 * call asks the engine for a time range at a given scale and wraps the result in a handle; the
 * caller then reads the length, fetches pairs by index and releases the handle.
 */
#include "orvo.h"
#include "orvo/decimated_sample_array.h"
#include "orvo/engine_handle.h"

extern "C" {

uint64_t orvo_decimated_sample_array_get_length(const OrvoDecimatedSampleArray* array) {
  return array->samples.size();
}

OrvoDecimatedSample orvo_decimated_sample_array_get_at_index(const OrvoDecimatedSampleArray* array,
                                                             uint64_t index) {
  // With 3 samples, index 2 is the last valid one and index 3 gets the zero pair.
  if (index >= array->samples.size()) {
    return {0.0f, 0.0f};  // a caller error; answered neutrally rather than crashing
  }
  const orvo::DecimatedSample sample = array->samples[index];
  return {sample.min, sample.max};
}

void orvo_decimated_sample_array_release(OrvoDecimatedSampleArray* array) {
  delete array;
}

}  // extern "C"

extern "C" {

// The handle is not null even when the engine has no data; it then has length 0 and still needs
// releasing. It owns its samples, so later engine changes do not affect it.
OrvoDecimatedSampleArray* orvo_audio_engine_copy_decimated_samples(OrvoAudioEngine* engine,
                                                                   const char* buffer_id,
                                                                   double start, double end,
                                                                   double pixels_per_second) {
  const orvo::AudioBufferId id{std::filesystem::path(orvo::ffi::utf8_or_empty(buffer_id))};
  auto columns = engine->engine.get_decimated_data(id, start, end, pixels_per_second);
  return new OrvoDecimatedSampleArray{columns ? std::move(*columns)
                                              : std::vector<orvo::DecimatedSample>()};
}

}  // extern "C"
