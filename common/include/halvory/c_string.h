#pragma once

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace halvory {

// A NUL-terminated copy allocated with malloc, for the C interfaces to hand out; the library's
// own release function frees it with free.
inline char* copy_to_c_string(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) {
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = '\0';
  }
  return copy;
}

}  // namespace halvory
