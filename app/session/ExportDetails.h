#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kelto.h"
#include "orvo.h"

namespace vorrand::vexal {

using ExportChapters =
    std::unique_ptr<OrvoChapterSequence, decltype(&orvo_chapter_sequence_release)>;
using ExportEpisode = std::unique_ptr<OrvoEpisodeTag, decltype(&orvo_episode_tag_release)>;
using PluginCopies =
    std::unique_ptr<OrvoPluginSubstitutionMap, decltype(&orvo_plugin_substitution_map_release)>;

// An empty map from live plugins to the copies an offline rendering takes.
inline PluginCopies new_plugin_copies() {
  return {orvo_plugin_substitution_map_create(), &orvo_plugin_substitution_map_release};
}

// The project's chapters with their links and pictures, as the export writes them.
ExportChapters export_chapters(KeltoController& model);
// The project's episode details for the file's tag; none when the project has no details.
ExportEpisode export_episode(KeltoController& model);

// The lines of `text`, without empty ones.
std::vector<std::string> split_lines(const std::string& text);

}  // namespace vorrand::vexal
