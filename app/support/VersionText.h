#pragma once

// The --version answer of Halvory and halvory-cli, in the form GNU programs use. The binaries
// contain JUCE's modules, which are under version 3 of the GPL only.

#include <cstdio>

namespace vorrand::vexal {

inline void print_version(const char* program) {
  std::printf(
      "%s %s\n"
      "Copyright (C) 2026 The Halvory developers\n"
      "License GPLv3: GNU GPL version 3 <https://www.gnu.org/licenses/gpl-3.0.html>;\n"
      "Halvory's own code may also be used under any later version.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n",
      program, HALVORY_VERSION);
}

}  // namespace vorrand::vexal
