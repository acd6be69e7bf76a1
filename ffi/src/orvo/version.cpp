/*
 * Hands C callers the engine version as a heap copy, which they give back to orvo_c_string_release
 * for std::free, and wraps the shared UTF-8 helpers, turning a missing result into an empty view
 * where asked.
 */
#include <cstdlib>

#include "halvory/c_string.h"
#include "halvory/utf8.h"
#include "orvo/engine_handle.h"

namespace orvo::ffi {

std::optional<std::string_view> utf8_argument(const char* text) {
  return halvory::utf8_argument(text);
}

std::string_view utf8_or_empty(const char* text) {
  return utf8_argument(text).value_or("");
}

char* copy_out(std::string_view text) {
  return halvory::copy_to_c_string(text);
}

}  // namespace orvo::ffi

extern "C" {

char* orvo_get_version(void) {
  return orvo::ffi::copy_out(orvo::AudioEngine::version());
}

void orvo_c_string_release(char* text) {
  std::free(text);
}

}  // extern "C"
