#pragma once

#include <filesystem>

#include "ShellHarness.h"

namespace vorrand::vexal::testing {

// What a run that ended without saving leaves: `project` saved with one track holding a 2 s
// tone, then edited (a second track, a chapter at 1 s) and autosaved beside it. Answers the
// autosaved project's state.
ProjectState leave_autosave(const halvory::testing::TemporaryFolder& folder,
                            const std::filesystem::path& project);
// The hidden autosave beside `project`.
std::filesystem::path autosave_of(const std::filesystem::path& project);
// The state of the project in `file`, read by a model of its own; empty when it does not open.
ProjectState state_of_file(const std::filesystem::path& file);

}  // namespace vorrand::vexal::testing
