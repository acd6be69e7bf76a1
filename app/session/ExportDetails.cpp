/*
 * Gathers what an export writes beside the audio: chapters, episode tag texts and the lines of a
 * text. Both export functions read the model through owned_text, so each string the model hands
 * over is released after copying. The results own their library objects and release them on
 * destruction. The model is only read.
 */
#include "session/ExportDetails.h"

#include <sstream>

#include "session/OwnedText.h"

namespace vorrand::vexal {

ExportChapters export_chapters(KeltoController& model) {
  ExportChapters chapters(orvo_chapter_sequence_create(), &orvo_chapter_sequence_release);
  const std::uint64_t count = kelto_controller_get_number_of_chapters(&model);
  // Chapters are reached by index, but their fields are asked for by id, hence the lookup first.
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    const std::string title =
        owned_text(kelto_chapter_copy_title(&model, chapter), kelto_c_string_release);
    const std::string url =
        owned_text(kelto_chapter_copy_url(&model, chapter), kelto_c_string_release);
    const std::string image =
        owned_text(kelto_chapter_copy_image(&model, chapter), kelto_c_string_release);
    // The strings are named locals so that their c_str() pointers last through this call; a
    // missing text arrives as "", not null.
    orvo_chapter_sequence_add_chapter_with_details(chapters.get(), title.c_str(),
                                                   kelto_chapter_from_sec(&model, chapter),
                                                   url.c_str(), image.c_str());
  }
  return chapters;
}

ExportEpisode export_episode(KeltoController& model) {
  ExportEpisode episode(nullptr, &orvo_episode_tag_release);
  // The model's fields and the tag's share their numbers.
  static_assert(int{KELTO_EPISODE_TITLE} == int{ORVO_EPISODE_TITLE} &&
                int{KELTO_EPISODE_COVER_IMAGE} == int{ORVO_EPISODE_COVER_IMAGE_PATH} &&
                int{KELTO_EPISODE_FIELD_COUNT} == int{ORVO_EPISODE_COVER_IMAGE_PATH} + 1);
  for (std::uint32_t field = 0; field < KELTO_EPISODE_FIELD_COUNT; ++field) {
    const std::string text =
        owned_text(kelto_project_copy_episode_field(&model, field), kelto_c_string_release);
    if (text.empty()) {
      continue;
    }
    // Created at the first non-empty text, so the result stays null when every field is empty.
    if (!episode) {
      episode.reset(orvo_episode_tag_create());
    }
    orvo_episode_tag_set_text(episode.get(), field, text.c_str());
  }
  return episode;
}

// Only '\n' separates lines: "a\n\nb\n" gives {"a", "b"}, and a line of spaces is kept.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

}  // namespace vorrand::vexal
