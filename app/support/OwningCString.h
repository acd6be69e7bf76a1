#pragma once

#include <QString>

#include <memory>

namespace vorrand::vexal {

// Copies a text that a library handed over with ownership and gives it back to the library's
// release function, also when the copy throws. Null reads as the empty text.
inline QString q_string_from_owning_c_string(char* text, void (*release)(char*)) {
  if (text == nullptr) {
    return {};
  }
  const std::unique_ptr<char, void (*)(char*)> owned(text, release);
  return QString::fromUtf8(owned.get());
}

}  // namespace vorrand::vexal
