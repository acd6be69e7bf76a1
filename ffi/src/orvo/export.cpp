/*
 * Carries export, chapter and loudness calls from C into the engine, turning pointers, numeric
 * flags and C strings into the engine's own types. A caller fills a chapter or episode handle,
 * passes it to an export call and may release it afterwards, because its contents are copied. Text
 * goes through utf8_or_empty, so null or malformed text arrives empty; orvo_measure_file_loudness
 * refuses it instead. An export or a measurement announces its end through the engine's updates,
 * and the warnings and loudness report are read after that.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "orvo/engine_handle.h"
#include "orvo/export/export_checks.h"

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

// A null url becomes an empty string and a null image_path an empty path, so a chapter may leave
// out either detail.
void orvo_chapter_sequence_add_chapter_with_details(OrvoChapterSequence* chapters,
                                                    const char* title, double start_seconds,
                                                    const char* url, const char* image_path) {
  chapters->chapters.add_chapter(std::string(orvo::ffi::utf8_or_empty(title)), start_seconds,
                                 std::string(orvo::ffi::utf8_or_empty(url)),
                                 std::filesystem::path(orvo::ffi::utf8_or_empty(image_path)));
}

OrvoEpisodeTag* orvo_episode_tag_create(void) {
  return new OrvoEpisodeTag();
}

void orvo_episode_tag_set_text(OrvoEpisodeTag* tag, uint32_t field, const char* value) {
  // Copied out of the caller's memory before the field is chosen, so value may be freed as soon as
  // the call returns.
  std::string text(orvo::ffi::utf8_or_empty(value));
  orvo::EpisodeTag& episode = tag->tag;
  switch (field) {
    case ORVO_EPISODE_TITLE:
      episode.title = std::move(text);
      break;
    case ORVO_EPISODE_SHOW:
      episode.show = std::move(text);
      break;
    case ORVO_EPISODE_NUMBER:
      episode.episode_number = std::move(text);
      break;
    case ORVO_EPISODE_SEASON:
      episode.season = std::move(text);
      break;
    case ORVO_EPISODE_YEAR:
      episode.year = std::move(text);
      break;
    case ORVO_EPISODE_DESCRIPTION:
      episode.description = std::move(text);
      break;
    case ORVO_EPISODE_GENRE:
      episode.genre = std::move(text);
      break;
    case ORVO_EPISODE_LANGUAGE:
      episode.language = std::move(text);
      break;
    case ORVO_EPISODE_COVER_IMAGE_PATH:
      episode.cover_image = std::filesystem::path(text);
      break;
    // An unknown field number leaves the tag as it was.
    default:
      break;
  }
}

void orvo_episode_tag_release(OrvoEpisodeTag* tag) {
  delete tag;
}

void orvo_audio_engine_export(OrvoAudioEngine* engine, const OrvoExportSettings* settings) {
  if (engine == nullptr || settings == nullptr) {
    return;
  }
  // Stands in for an absent map. Being a named object of the same type, it lets the conditionals
  // at the end choose between two existing maps without copying either.
  const std::unordered_map<void*, void*> none;
  orvo::ExportRequest request;
  request.path = std::filesystem::path(orvo::ffi::utf8_or_empty(settings->path));
  request.is_mp3 = settings->is_mp3 != 0;
  // Zero means unset here and in the three numeric settings below: the request keeps its own
  // default.
  if (settings->channel_count != 0) {
    // Clamped before narrowing: 70000 would otherwise wrap to 4464 in 16 bits, while this yields
    // 65535.
    request.channel_count =
        static_cast<uint16_t>(std::min<uint32_t>(settings->channel_count, 65535));
  }
  if (settings->sample_rate != 0) {
    request.sample_rate = settings->sample_rate;
  }
  if (settings->buffer_size != 0) {
    request.block_size = settings->buffer_size;
  }
  if (settings->mp3_bitrate_kbps != 0) {
    request.mp3_kbps = settings->mp3_bitrate_kbps;
  }
  request.mp3_variable = settings->mp3_vbr != 0;
  request.json_chapters = settings->json_chapters != 0;
  request.published_path =
      std::filesystem::path(orvo::ffi::utf8_or_empty(settings->published_path));
  if (settings->chapters != nullptr) {
    request.chapters = settings->chapters->chapters;
  }
  if (settings->episode != nullptr) {
    request.episode = settings->episode->tag;
  }
  // Presence has its own flag because zero is a possible level, so it cannot mean unset as it does
  // for the counts above.
  if (settings->has_loudness_target != 0) {
    request.loudness = orvo::LoudnessTarget{settings->target_lufs, settings->true_peak_dbtp};
  }
  engine->engine.export_episode(
      std::move(request), settings->substitutions ? settings->substitutions->copies : none,
      settings->second_pass_substitutions ? settings->second_pass_substitutions->copies : none);
}

namespace {

// Joins lines with a newline between them and none at the end: "a" and "b" give "a\nb", and an
// empty list gives an empty text, never null lines to skip. The caller owns the result.
char* copy_out_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += text.empty() ? line : "\n" + line;
  }
  return orvo::ffi::copy_out(text);
}

}  // namespace

char* orvo_audio_engine_copy_export_warnings(OrvoAudioEngine* engine) {
  return copy_out_lines(engine->engine.last_export_warnings());
}

// Runs the export checks ahead of an export and without an engine. Null chapters count as an empty
// list, and a null episode is passed on as null.
char* orvo_copy_export_checks(const OrvoChapterSequence* chapters, const OrvoEpisodeTag* episode,
                              double length, uint8_t is_mp3, uint8_t json_chapters) {
  // Works on a copy, since finalise changes the list and the caller's handle must stay editable
  // and usable for other lengths.
  orvo::ChapterSequence finalised =
      chapters != nullptr ? chapters->chapters : orvo::ChapterSequence();
  finalised.finalise(length);
  // The options borrow the tag through a pointer instead of copying it, so the episode handle has
  // to stay alive until this call returns.
  const orvo::ExportCheckOptions options{is_mp3 != 0, json_chapters != 0,
                                         episode != nullptr ? &episode->tag : nullptr};
  return copy_out_lines(
      orvo::export_warnings(finalised, length, options, [](const std::filesystem::path& path) {
        // With an error code the test answers false for a path it cannot examine; the overload
        // without one would throw through the C interface.
        std::error_code ignored;
        return std::filesystem::is_regular_file(path, ignored);
      }));
}

// Unlike orvo_audio_engine_export, zeros are passed on as given, so the caller supplies real
// values for channels, rate and buffer size. Null chapters become no chapter list at all, not an
// empty one.
void orvo_audio_engine_export_to_file(OrvoAudioEngine* engine, const char* path, uint8_t is_mp3,
                                      uint32_t channel_count, uint32_t sample_rate,
                                      uint32_t buffer_size, const OrvoChapterSequence* chapters,
                                      const OrvoPluginSubstitutionMap* substitutions) {
  engine->engine.export_to_file(
      std::filesystem::path(orvo::ffi::utf8_or_empty(path)), is_mp3 != 0,
      static_cast<uint16_t>(std::min<uint32_t>(channel_count, 65535)), sample_rate, buffer_size,
      chapters ? std::optional(chapters->chapters) : std::nullopt,
      substitutions ? substitutions->copies : std::unordered_map<void*, void*>());
}

void orvo_audio_engine_export_to_file_at_loudness(
    OrvoAudioEngine* engine, const char* path, uint8_t is_mp3, uint32_t channel_count,
    uint32_t sample_rate, uint32_t buffer_size, const OrvoChapterSequence* chapters,
    double integrated_lufs, double true_peak_dbtp,
    const OrvoPluginSubstitutionMap* measure_substitutions,
    const OrvoPluginSubstitutionMap* write_substitutions) {
  // Serves both maps: a null handle for the measuring or the writing pass selects this empty map
  // for that pass alone.
  const std::unordered_map<void*, void*> none;
  engine->engine.export_to_file_at_loudness(
      std::filesystem::path(orvo::ffi::utf8_or_empty(path)), is_mp3 != 0,
      static_cast<uint16_t>(std::min<uint32_t>(channel_count, 65535)), sample_rate, buffer_size,
      chapters ? std::optional(chapters->chapters) : std::nullopt,
      orvo::LoudnessTarget{integrated_lufs, true_peak_dbtp},
      measure_substitutions ? measure_substitutions->copies : none,
      write_substitutions ? write_substitutions->copies : none);
}

// Writes no file. The end is announced by ORVO_UPDATE_LOUDNESS_MEASURED, after which
// orvo_audio_engine_copy_loudness_report gives the figures.
void orvo_audio_engine_measure_loudness(OrvoAudioEngine* engine, uint32_t channel_count,
                                        uint32_t sample_rate, uint32_t buffer_size,
                                        const OrvoPluginSubstitutionMap* substitutions) {
  engine->engine.measure_loudness(
      static_cast<uint16_t>(std::min<uint32_t>(channel_count, 65535)), sample_rate, buffer_size,
      substitutions ? substitutions->copies : std::unordered_map<void*, void*>());
}

void orvo_audio_engine_cancel_export(OrvoAudioEngine* engine) {
  engine->engine.cancel_export();
}

// Answers false and leaves out untouched while there is no report. When nothing was written, the
// written figures are mere defaults, so a reader must look at has_written before using them.
bool orvo_audio_engine_copy_loudness_report(OrvoAudioEngine* engine, OrvoLoudnessReport* out) {
  const auto& report = engine->engine.last_loudness_report();
  if (!report || out == nullptr) {
    return false;
  }
  *out =
      OrvoLoudnessReport{orvo::ffi::loudness_out(report->mix),
                         orvo::ffi::loudness_out(report->written.value_or(orvo::LoudnessSummary{})),
                         static_cast<uint8_t>(report->written ? 1 : 0),
                         report->gain_db,
                         static_cast<uint8_t>(report->limiter_engaged ? 1 : 0),
                         report->limited_fraction};
  return true;
}

bool orvo_measure_file_loudness(const char* path, OrvoLoudness* out) {
  // Uses the optional form so that bad text is refused here instead of being measured as an empty
  // path.
  const auto text = orvo::ffi::utf8_argument(path);
  if (!text || out == nullptr) {
    return false;
  }
  // An exception must not travel into a C caller, so a file that cannot be measured is reported as
  // false.
  try {
    *out = orvo::ffi::loudness_out(orvo::measure_file_loudness(std::filesystem::path(*text)));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Either figure can be minus infinity, as when playback is stopped, so callers need to handle that
// before formatting or scaling it.
OrvoLiveLoudness orvo_audio_engine_get_master_loudness(OrvoAudioEngine* engine) {
  const auto live = engine->engine.master_loudness();
  return {live.momentary_lufs, live.short_term_lufs};
}

}  // extern "C"
