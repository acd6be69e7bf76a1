// Any bytes in the recent-projects file give a list of at most ten entries, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kelto/controllers/recent_project_controller.h"

// Writes the input to a file, loads it through the controller and checks the count against the
// limit and that each index below it yields an entry. A broken rule aborts, which the fuzzer
// records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                            ("halvory-recent-fuzz-" + std::to_string(::getpid()));
  // The temporary stream closes at the end of this statement, so the bytes are on file before the
  // controller reads them.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  kelto::controllers::RecentProjectController recent;
  recent.set_file_path(path);
  const std::size_t count = recent.number_of_entries();
  if (count > kelto::controllers::RecentProjectController::limit) {
    std::abort();
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!recent.entry_at_index(i)) {
      std::abort();
    }
  }
  return 0;
}
