#pragma once

#include <memory>
#include <string>

namespace vorrand::vexal {

// Copies a text that a library handed over with ownership and gives it back to the library's
// release function, also when the copy throws. Null reads as the empty text.
inline std::string owned_text(char* text, void (*release)(char*)) {
  if (text == nullptr) {
    return {};
  }
  const std::unique_ptr<char, void (*)(char*)> owned(text, release);
  return owned.get();
}

}  // namespace vorrand::vexal
