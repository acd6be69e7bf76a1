#pragma once

#include <cstdio>
#include <string_view>

namespace halvory {

// Writes one diagnostic line to standard output in a single call, so lines from worker threads
// never interleave; `line` carries its own "[DEBUG] " style prefix. Not for the audio thread.
inline void log_line(std::string_view line) {
  std::fprintf(stdout, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stdout);
}

}  // namespace halvory
