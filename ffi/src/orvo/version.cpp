#include <algorithm>
#include <cstdlib>

#include "halvory/utf8.h"
#include "orvo/engine_handle.h"

namespace orvo::ffi {

std::optional<std::string_view> utf8_argument(const char* text) {
  if (text == nullptr || !halvory::is_valid_utf8(text)) {
    return std::nullopt;
  }
  return std::string_view(text);
}

std::string_view utf8_or_empty(const char* text) {
  return utf8_argument(text).value_or("");
}

char* copy_out(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) {
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = '\0';
  }
  return copy;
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
