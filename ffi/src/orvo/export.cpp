/*
 * Starts and cancels exports to a file and builds the chapter list an export can carry. The
 * chapter handle stays with the caller throughout.
 */
#include <algorithm>

#include "orvo/engine_handle.h"

extern "C" {

OrvoChapterSequence* orvo_chapter_sequence_create(void) {
  return new OrvoChapterSequence();
}

void orvo_chapter_sequence_add_chapter(OrvoChapterSequence* chapters, const char* title,
                                       double start_seconds) {
  // Titles come from the model as UTF-8; anything else is a caller error and becomes empty.
  chapters->chapters.add_chapter(std::string(orvo::ffi::utf8_or_empty(title)), start_seconds);
}

void orvo_chapter_sequence_release(OrvoChapterSequence* chapters) {
  delete chapters;
}

// Chapters and substitutions are copied into the call, so the caller may release both handles once
// it returns. Null chapters are passed as none, which differs from an empty list, while null
// substitutions become an empty map.
void orvo_audio_engine_export_to_file(OrvoAudioEngine* engine, const char* path, uint8_t is_mp3,
                                      uint32_t channel_count, uint32_t sample_rate,
                                      uint32_t buffer_size, const OrvoChapterSequence* chapters,
                                      const OrvoPluginSubstitutionMap* substitutions) {
  // A path that is null or not UTF-8 reaches the engine as an empty path. The channel count is
  // capped because narrowing 65536 to 16 bits would give 0.
  engine->engine.export_to_file(
      std::filesystem::path(orvo::ffi::utf8_or_empty(path)), is_mp3 != 0,
      static_cast<uint16_t>(std::min<uint32_t>(channel_count, 65535)), sample_rate, buffer_size,
      chapters ? std::optional(chapters->chapters) : std::nullopt,
      substitutions ? substitutions->copies : std::unordered_map<void*, void*>());
}

void orvo_audio_engine_cancel_export(OrvoAudioEngine* engine) {
  engine->engine.cancel_export();
}

}  // extern "C"
