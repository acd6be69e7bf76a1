/*
 * Builds playback sequences for the engine and loads the audio buffers their clips refer to. A
 * caller creates a sequence with a fixed number of tracks, adds clips to it, and hands it over,
 * after which the engine plays from a converted form. Clips name their audio by buffer id, so the
 * buffer has to be known to the engine before its clip is added.
 */
#include <sstream>

#include "orvo/log.h"

#include "orvo.h"
#include "orvo/engine_handle.h"
#include "orvo/signals/region_envelope.h"

extern "C" {

double orvo_region_envelope_calculate_gain(double time, double playback_start, double playback_stop,
                                           double fade_in_end, double fade_out_start) {
  return orvo::RegionEnvelope::calculate_gain_at(time, playback_start, playback_stop, fade_in_end,
                                                 fade_out_start);
}

// The caller owns the handle until orvo_audio_engine_take_and_reset_playback_sequence takes it.
OrvoPlaybackSequence* orvo_playback_sequence_create(uint64_t track_count) {
  return new OrvoPlaybackSequence{orvo::ProjectSequence(static_cast<std::size_t>(track_count))};
}

bool orvo_playback_sequence_add_clip(OrvoPlaybackSequence* sequence, uint64_t track_index,
                                     const char* buffer_id, OrvoAudioEngine* engine,
                                     double buffer_position, double start, double end,
                                     double fade_in, double fade_out) {
  const orvo::AudioBufferId id{std::filesystem::path(orvo::ffi::utf8_or_empty(buffer_id))};
  // A buffer that is still loading is accepted too, as completeness is not checked here. An id
  // that is null or not UTF-8 is looked up as the empty path.
  auto buffer = engine->engine.get_lpcm_data(id);
  if (!buffer) {
    std::ostringstream line;  // the id's path in double quotes, as a path prints itself
    line << "[WARN] failed to add clip, source buffer not found for id AudioBufferId(" << id.path()
         << ")";
    orvo::log_line(line.str());
    return false;
  }
  // Tested after the buffer lookup, so a bad index with a known buffer gives false without a log
  // line. With 4 tracks the valid indexes are 0 to 3.
  if (track_index >= sequence->sequence.track_count()) {
    return false;  // a caller error
  }
  sequence->sequence.track(static_cast<std::size_t>(track_index))
      .add_clip(
          orvo::PlaybackClip{std::move(buffer), buffer_position, start, end, fade_in, fade_out});
  return true;
}

// Consumes the sequence: the handle is dead once this returns and must not be used or freed again.
void orvo_audio_engine_take_and_reset_playback_sequence(OrvoAudioEngine* engine,
                                                        OrvoPlaybackSequence* sequence) {
  // Taking ownership first means the handle is freed even if the conversion below throws.
  std::unique_ptr<OrvoPlaybackSequence> owned(sequence);
  engine->engine.reset_playback_sequence(orvo::PlaybackSequence::from(std::move(owned->sequence)));
}

void orvo_audio_engine_create_buffer_from_file(OrvoAudioEngine* engine, const char* path) {
  if (const auto text = orvo::ffi::utf8_argument(path)) {
    engine->engine.create_buffer_from_file(std::filesystem::path(*text));
  }
}

// False covers an unusable id, an unknown buffer and one that is still incomplete, so it cannot
// tell a failed load from a running one.
bool orvo_audio_engine_is_buffer_complete(OrvoAudioEngine* engine, const char* buffer_id) {
  const auto text = orvo::ffi::utf8_argument(buffer_id);
  if (!text) {
    return false;
  }
  const auto buffer =
      engine->engine.get_lpcm_data(orvo::AudioBufferId(std::filesystem::path(*text)));
  return buffer && buffer->is_complete();
}

}  // extern "C"
