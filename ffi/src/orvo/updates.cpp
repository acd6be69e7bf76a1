/*
 * Turns the engine's typed updates into fixed-size C records and manages the lives of the engine,
 * the update lists and the records. A caller takes a list with orvo_audio_engine_update, copies
 * records out by index, then releases each record and the list. RecordBuilder allocates the texts
 * a record holds, and orvo_audio_engine_update_release frees them by type, so the two must change
 * together.
 */
#include <string>

#include "orvo/log.h"

#include "orvo/engine_handle.h"

// Pins the layout that C callers rely on: the type with padding up to byte 8, then two fields of 8
// bytes each, 24 in all.
static_assert(sizeof(OrvoAudioEngineUpdate) == 24);
static_assert(offsetof(OrvoAudioEngineUpdate, a) == 8);
static_assert(offsetof(OrvoAudioEngineUpdate, b) == 16);

namespace {

using namespace orvo::engine_update;
using orvo::ffi::copy_out;

OrvoAudioEngineUpdateField flag(bool value) {
  OrvoAudioEngineUpdateField field{};
  field.flag = value ? 1 : 0;
  return field;
}
OrvoAudioEngineUpdateField number(double value) {
  OrvoAudioEngineUpdateField field{};
  field.number = value;
  return field;
}
// Allocates a C string that the record owns from here on.
OrvoAudioEngineUpdateField text(std::string_view value) {
  OrvoAudioEngineUpdateField field{};
  field.text = copy_out(value);
  return field;
}
// An error text, or the empty text when there is none or it holds a NUL.
OrvoAudioEngineUpdateField error_text(const std::optional<std::string>& error) {
  // A C reader would stop at an embedded NUL and show a truncated message, so such a text is
  // dropped whole.
  const bool usable = error && error->find('\0') == std::string::npos;
  return text(usable ? std::string_view(*error) : std::string_view());
}

// std::visit picks the overload for the update's actual type, and an alternative without one fails
// to compile. An overload that stores text also needs its field listed in
// orvo_audio_engine_update_release, or the string leaks.
struct RecordBuilder {
  OrvoAudioEngineUpdate operator()(const PlaybackStateChanged& u) const {
    return {ORVO_UPDATE_PLAYBACK_STATE_CHANGED, flag(u.is_playing), {}};
  }
  OrvoAudioEngineUpdate operator()(const RecordingStateChanged& u) const {
    return {ORVO_UPDATE_RECORDING_STATE_CHANGED, flag(u.is_recording), text(u.path)};
  }
  OrvoAudioEngineUpdate operator()(const BufferCreated& u) const {
    return {ORVO_UPDATE_BUFFER_CREATED, text(u.id), number(u.duration)};
  }
  OrvoAudioEngineUpdate operator()(const BufferUpdated& u) const {
    return {ORVO_UPDATE_BUFFER_UPDATED, text(u.id), {}};
  }
  OrvoAudioEngineUpdate operator()(const BufferCompleted& u) const {
    return {ORVO_UPDATE_BUFFER_COMPLETED, text(u.id), {}};
  }
  OrvoAudioEngineUpdate operator()(const ImportFailed& u) const {
    return {ORVO_UPDATE_IMPORT_FAILED, text(u.path), error_text(u.error)};
  }
  OrvoAudioEngineUpdate operator()(const MasterCacheUpdated&) const {
    return {ORVO_UPDATE_MASTER_CACHE_UPDATED, {}, {}};
  }
  OrvoAudioEngineUpdate operator()(const ExportStarted&) const {
    return {ORVO_UPDATE_EXPORT_STARTED, {}, {}};
  }
  // The total travels in a and the finished part in b.
  OrvoAudioEngineUpdate operator()(const ExportProgress& u) const {
    return {ORVO_UPDATE_EXPORT_PROGRESS, number(u.total), number(u.done)};
  }
  OrvoAudioEngineUpdate operator()(const ExportFinished& u) const {
    return {ORVO_UPDATE_EXPORT_FINISHED, text(u.path), error_text(u.error)};
  }
  // The handle is passed through as it is, and releasing the record does not free it.
  OrvoAudioEngineUpdate operator()(const PluginReturned& u) const {
    OrvoAudioEngineUpdateField handle{};
    handle.handle = u.handle;
    return {ORVO_UPDATE_PLUGIN_RETURNED, handle, {}};
  }
  OrvoAudioEngineUpdate operator()(const RecordingFailed& u) const {
    return {ORVO_UPDATE_RECORDING_FAILED, text(u.path), error_text(u.error)};
  }
  OrvoAudioEngineUpdate operator()(const LoudnessMeasured& u) const {
    OrvoAudioEngineUpdateField error{};  // null when it succeeded
    if (u.error) {
      error = error_text(u.error);
    }
    return {ORVO_UPDATE_LOUDNESS_MEASURED, error, {}};
  }
};

}  // namespace

extern "C" {

// Answers null after logging when construction throws a standard exception, so the caller has to
// check the result.
OrvoAudioEngine* orvo_audio_engine_create(void) {
  try {
    return new OrvoAudioEngine();
  } catch (const std::exception& error) {
    orvo::log_line(std::string("[ERROR] failed to initialize audio engine: ") + error.what());
    return nullptr;
  }
}

void orvo_audio_engine_release(OrvoAudioEngine* engine) {
  delete engine;
}

void orvo_audio_engine_reset(OrvoAudioEngine* engine) {
  engine->engine.reset();
}

OrvoAudioEngineUpdates* orvo_audio_engine_update(OrvoAudioEngine* engine) {
  return new OrvoAudioEngineUpdates{engine->engine.update()};
}

uint64_t orvo_audio_engine_updates_get_size(const OrvoAudioEngineUpdates* updates) {
  return updates->updates.size();
}

OrvoAudioEngineUpdate* orvo_audio_engine_update_copy_at_index(const OrvoAudioEngineUpdates* updates,
                                                              uint64_t index) {
  if (index >= updates->updates.size()) {
    return nullptr;  // a caller error
  }
  // Each call builds a new record with its own strings, so it outlives the list, and asking twice
  // for one index gives two records to release.
  return new OrvoAudioEngineUpdate(std::visit(RecordBuilder{}, updates->updates[index]));
}

void orvo_audio_engine_update_release(OrvoAudioEngineUpdate* update) {
  if (update == nullptr) {
    return;
  }
  // The type decides which fields hold strings. Freeing a field that holds a number or flag would
  // treat its bits as a pointer, so callers must leave type unchanged until the release.
  switch (update->type) {
    case ORVO_UPDATE_BUFFER_CREATED:
    case ORVO_UPDATE_BUFFER_UPDATED:
    case ORVO_UPDATE_BUFFER_COMPLETED:
      orvo_c_string_release(update->a.text);
      break;
    case ORVO_UPDATE_RECORDING_STATE_CHANGED:
      orvo_c_string_release(update->b.text);
      break;
    case ORVO_UPDATE_LOUDNESS_MEASURED:
      orvo_c_string_release(update->a.text);
      break;
    case ORVO_UPDATE_IMPORT_FAILED:
    case ORVO_UPDATE_EXPORT_FINISHED:
    case ORVO_UPDATE_RECORDING_FAILED:
      orvo_c_string_release(update->a.text);
      orvo_c_string_release(update->b.text);
      break;
    // The remaining types carry flags, numbers, a handle or nothing, so only the record itself is
    // freed.
    default:
      break;
  }
  delete update;
}

void orvo_audio_engine_updates_release(OrvoAudioEngineUpdates* updates) {
  delete updates;
}

}  // extern "C"
