#pragma once

#include <cstdio>
#include <string_view>

namespace kelto {

// Writes one diagnostic line to standard output; `line` carries its own "[ERROR] " style prefix.
inline void log_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace kelto
