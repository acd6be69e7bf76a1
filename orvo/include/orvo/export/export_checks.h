#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "orvo/export/chapter_sequence.h"
#include "orvo/export/episode_tag.h"

namespace orvo {

// Chapters shorter than this are hard to reach in a podcast app's list.
constexpr double shortest_useful_chapter_seconds = 10.0;
// The CTOC frame counts its entries in one byte.
constexpr std::size_t most_listed_chapters = 255;
// Podcast apps show a chapters file's list from this many chapters on.
constexpr std::size_t fewest_listed_json_chapters = 3;

struct ExportCheckOptions {
  bool is_mp3 = true;
  bool json_chapters = false;
  const EpisodeTag* episode = nullptr;
};

// "m:ss.mmm", or "h:mm:ss.mmm" from an hour on.
std::string clock_text(double seconds);

// What an export of `chapters` (in order of their starts, within `length` seconds) would do
// differently from what its settings ask: one warning text each, in order; none blocks the export.
// `exists` answers whether an image file is there.
std::vector<std::string> export_warnings(
    const ChapterSequence& chapters, double length, const ExportCheckOptions& options,
    const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace orvo
