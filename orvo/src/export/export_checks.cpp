/*
 * Formats times for messages and collects readable warnings about an export before it runs. Checks
 * depend on the output: chapter starts, lengths and images matter when an MP3 tag or a chapters
 * file is written, the others for just one of the two. Nothing is changed or thrown for a finding;
 * each adds one sentence to the returned list, in the order of the checks. Files are looked up
 * only through the caller's function.
 */
#include "orvo/export/export_checks.h"

#include <cmath>
#include <cstdio>

namespace orvo {

std::string clock_text(double seconds) {
  const double rounded = std::round(std::max(0.0, std::isfinite(seconds) ? seconds : 0.0) * 1000.0);
  const auto total_ms = static_cast<unsigned long long>(rounded);
  const unsigned long long ms = total_ms % 1000;
  const unsigned long long s = total_ms / 1000 % 60;
  const unsigned long long m = total_ms / 60000 % 60;
  const unsigned long long h = total_ms / 3600000;
  char text[48];
  if (h > 0) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%03llu", h, m, s, ms);
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu.%03llu", m, s, ms);
  }
  return text;
}

std::vector<std::string> export_warnings(
    const ChapterSequence& chapters, double length, const ExportCheckOptions& options,
    const std::function<bool(const std::filesystem::path&)>& exists) {
  std::vector<std::string> warnings;
  const auto& entries = chapters.entries();
  // Only what the export writes: the MP3 tag or the chapters file.
  const bool writes_chapters = options.is_mp3 || options.json_chapters;
  // Half a millisecond is the tolerance, since a smaller start would be shown as 0:00.000 anyway.
  if (writes_chapters && !entries.empty() && entries.front().start_time > 0.0005) {
    warnings.push_back("The first chapter starts at " + clock_text(entries.front().start_time) +
                       ", not at the beginning.");
  }
  if (writes_chapters) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const ChapterEntry& entry = entries[i];
      // Each chapter lasts until the next one starts, the last until the end.
      const double end = i + 1 < entries.size() ? entries[i + 1].start_time : length;
      const double duration = end - entry.start_time;
      // With starts at 0 and 4 and a length of 60, the first chapter lasts 4 seconds and is
      // reported, the second lasts 56 and is not. A last chapter starting beyond the length has a
      // negative duration, shown as 0:00.000.
      if (duration < shortest_useful_chapter_seconds) {
        warnings.push_back("The chapter \"" + entry.title + "\" at " +
                           clock_text(entry.start_time) + " lasts " + clock_text(duration) +
                           ", less than 10 seconds.");
      }
    }
  }
  if (options.json_chapters && entries.size() < fewest_listed_json_chapters) {
    warnings.push_back("The chapters file lists " + std::to_string(entries.size()) +
                       (entries.size() == 1 ? " chapter" : " chapters") +
                       "; podcast apps show a chapter list from 3 chapters on.");
  }
  if (options.is_mp3 && entries.size() > most_listed_chapters) {
    warnings.push_back("There are " + std::to_string(entries.size()) +
                       " chapters; the MP3 file's table of contents lists only the first 255.");
  }
  // Only the MP3 tag takes a cover.
  if (options.is_mp3 && options.episode != nullptr && !options.episode->cover_image.empty() &&
      !exists(options.episode->cover_image)) {
    warnings.push_back("The cover image " + options.episode->cover_image.string() +
                       " is missing; the export leaves it out.");
  }
  if (writes_chapters) {
    for (const ChapterEntry& entry : entries) {
      // An empty path means the chapter has no image, so it is not looked up. Chapters sharing one
      // missing image each get their own warning.
      if (!entry.image.empty() && !exists(entry.image)) {
        warnings.push_back("The image of the chapter \"" + entry.title + "\", " +
                           entry.image.string() + ", is missing; the export leaves it out.");
      }
    }
  }
  return warnings;
}

}  // namespace orvo
