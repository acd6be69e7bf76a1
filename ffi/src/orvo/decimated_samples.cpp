#include "orvo.h"
#include "orvo/decimated_sample_array.h"

extern "C" {

uint64_t orvo_decimated_sample_array_get_length(const OrvoDecimatedSampleArray* array) {
  return array->samples.size();
}

OrvoDecimatedSample orvo_decimated_sample_array_get_at_index(const OrvoDecimatedSampleArray* array,
                                                             uint64_t index) {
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
