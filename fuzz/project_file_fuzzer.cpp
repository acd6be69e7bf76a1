// Any bytes given as a project file either load or are refused with a project-file error; what
// loads saves and loads again to the same project.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kelto/models/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const kelto::models::DataSource loaded = kelto::models::parse_project(text);
    const std::string saved =
        kelto::models::serialise_project(loaded, kelto::models::JsonLayout::Pretty);
    const kelto::models::DataSource reloaded = kelto::models::parse_project(saved);
    if (!(reloaded.stored() == loaded.stored())) {
      std::abort();  // a saved project must read back unchanged
    }
  } catch (const kelto::models::ProjectFileError&) {
  }
  return 0;
}
