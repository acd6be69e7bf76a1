// The session's 8 ms tick: the engine's events, the device's state, a growing recording and
// the playback sequence.

#include <algorithm>
#include <cstdio>

#include "session/ClipWalk.h"
#include "session/OwnedText.h"
#include "session/ProjectSession.h"

namespace vorrand::vexal {

namespace {

// Copies the text, so the result outlives the update it came from. A null pointer becomes an empty
// string, because building a std::string from null is undefined.
std::string text_of(const OrvoAudioEngineUpdateField& field) {
  return field.text != nullptr ? field.text : std::string();
}

}  // namespace

void ProjectSession::Tick() {
  HandleEngineUpdates();
  FollowDevice();
  if (IsRecording()) {
    GrowRecordingClip();
  }
  // A rebuild here can be the second in one tick, since FollowDevice also rebuilds the sequence
  // when the device's settings change.
  if (kelto_controller_has_track_sequence_updated(controller_)) {
    ResetPlaybackSequence();
  }
  // After the rebuild, so that the export renders the sequence of every clip read.
  StartExportWhenAudioIsRead();
  StartPauseSearchWhenAudioIsRead();
  FollowPauseSearch();
  CheckVersion();
  // The scanner is asked only while a scan runs. Clearing the flag with the first true answer
  // gives one finished notice per scan.
  if (scanning_ && scanner_.Update()) {
    scanning_ = false;
    Notify(SessionNotice::Kind::PluginScanFinished, {});
  }
}

void ProjectSession::HandleEngineUpdates() {
  // The list and each copied update are released by their unique_ptr, the update at the end of its
  // loop step. Handlers therefore receive texts as std::string copies, not pointers into the
  // update.
  const std::unique_ptr<OrvoAudioEngineUpdates, decltype(&orvo_audio_engine_updates_release)>
      updates(orvo_audio_engine_update(engine_), &orvo_audio_engine_updates_release);
  const std::uint64_t count = orvo_audio_engine_updates_get_size(updates.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::unique_ptr<OrvoAudioEngineUpdate, decltype(&orvo_audio_engine_update_release)>
        update(orvo_audio_engine_update_copy_at_index(updates.get(), i),
               &orvo_audio_engine_update_release);
    if (update) {
      HandleEngineUpdate(*update);
    }
  }
}

// What the fields a and b hold depends on the update's type: a text, a number, a flag or a handle.
// Each case must read just the members that its type fills.
void ProjectSession::HandleEngineUpdate(const OrvoAudioEngineUpdate& update) {
  using Kind = SessionNotice::Kind;
  switch (update.type) {
    case ORVO_UPDATE_PLAYBACK_STATE_CHANGED:
      Notify(Kind::PlaybackChanged, {});
      break;
    case ORVO_UPDATE_RECORDING_STATE_CHANGED:
      Notify(Kind::RecordingChanged, {});
      // The saved message needs both a zero flag and a path in b. With an empty path only the
      // state change is reported.
      if (update.a.flag == 0 && !text_of(update.b).empty()) {
        Notify(Kind::TransientInfo, "Recording saved to '" + text_of(update.b) + "'.");
      }
      break;
    case ORVO_UPDATE_BUFFER_CREATED:
      HandleBufferCreated(text_of(update.a), update.b.number);
      break;
    case ORVO_UPDATE_BUFFER_UPDATED:
      Notify(Kind::BufferUpdated, text_of(update.a));
      break;
    case ORVO_UPDATE_BUFFER_COMPLETED: {
      // The worker answers in order: while the file's new buffer is not yet created, this ends
      // a reading begun before the reload (an import of the same file), not the project's own.
      const std::string id = text_of(update.a);
      if (pending_buffer_ids_.count(id) == 0) {
        decoding_buffer_ids_.erase(id);
      }
      Notify(Kind::Info, {});
      break;
    }
    case ORVO_UPDATE_IMPORT_FAILED:
      HandleImportFailed(text_of(update.a), text_of(update.b));
      break;
    case ORVO_UPDATE_MASTER_CACHE_UPDATED:
      Notify(Kind::MasterCacheUpdated, {});
      break;
    case ORVO_UPDATE_EXPORT_STARTED:
      export_progress_ = 0;
      Notify({Kind::ExportProgress, {}, {}, {}, export_progress_});
      break;
    case ORVO_UPDATE_EXPORT_PROGRESS:
      // The field a is the total and b the part done: 30 of 120 gives 0.25, and 130 of 120 is
      // capped at 1. A total of zero gives 0 instead of a division by zero.
      export_progress_ = update.a.number > 0 ? std::min(1.0, update.b.number / update.a.number) : 0;
      Notify({Kind::ExportProgress, {}, {}, {}, export_progress_});
      break;
    case ORVO_UPDATE_EXPORT_FINISHED:
      HandleExportFinished(text_of(update.a), text_of(update.b));
      break;
    case ORVO_UPDATE_PLUGIN_RETURNED:
      // The engine has handed this instance back, so the reference that kept it alive while it was
      // mounted is no longer needed for the engine's sake.
      DropMountedPlugin(static_cast<const AbstractPluginInstance*>(update.a.handle));
      break;
    case ORVO_UPDATE_LOUDNESS_MEASURED:
      HandleLoudnessMeasured(text_of(update.a));
      break;
    case ORVO_UPDATE_RECORDING_FAILED:
      Notify(Kind::Error,
             "Recording to \"" + text_of(update.a) + "\" stopped: " + text_of(update.b),
             "Recording Failed");
      break;
    default:
      break;
  }
}

// Polls the device once per tick and brings three things into step with it: the model's sample
// rate, what the engine was sent, and the model's playhead.
void ProjectSession::FollowDevice() {
  const std::uint32_t rate = orvo_audio_engine_get_sample_rate(engine_);
  const std::uint32_t block = orvo_audio_engine_get_buffer_size(engine_);
  // Compared with the model's own rate, not the remembered one, so a model at 44100 beside a
  // device at 48000 is corrected even when the device itself has not changed.
  if (rate != kelto_project_get_samples_per_second(controller_)) {
    kelto_controller_set_samples_per_second(controller_, rate);
  }
  // The pair is remembered even when a value is 0. A device that goes from 48000/512 to 0/0 and
  // back to 48000/512 thus counts as changed twice, and the second change sends everything again.
  if (rate != engine_sample_rate_ || block != engine_buffer_size_) {
    engine_sample_rate_ = rate;
    engine_buffer_size_ = block;
    if (rate != 0 && block != 0) {
      // A device that (re)started may have found nothing of what was sent before it existed.
      ResetPlaybackSequence();
      orvo_audio_engine_set_master_output_gain(
          engine_, static_cast<float>(kelto_project_get_master_gain(controller_)));
      PushTrackStateToEngine();
    }
  }
  // While the transport runs, the engine's position overwrites the model's. When it is stopped,
  // the model's playhead is left where it was put.
  if (IsPlaying() || IsRecording()) {
    kelto_controller_set_playhead_position_in_seconds(
        controller_, orvo_audio_engine_get_playhead_position(engine_));
  }
}

void ProjectSession::GrowRecordingClip() {
  const std::int64_t clip = kelto_controller_update_recording(controller_);
  ProjectChange change{.clip_states = true, .state_clips = {clip}};
  // The end only moves forward: with an end of 10.0 s, a playhead at 10.3 s makes it 10.3, and one
  // at 4.0 s leaves it. The comparison has to come before the assignment, or the observer would
  // never hear of a new end.
  const double end = std::max(end_of_content_, Playhead());
  change.end_of_project = end != end_of_content_;
  end_of_content_ = end;
  if (observer_ != nullptr) {
    observer_->DidChange(change);
  }
}

// Builds a complete new sequence from the model's clips instead of patching the engine's current
// one, so it also serves a device that has just started.
void ProjectSession::ResetPlaybackSequence() {
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(controller_);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(tracks);
  double last_end = 0;
  for_each_clip(*controller_, [&](std::uint64_t row, std::uint64_t, std::uint64_t clip) {
    const KeltoAudioRegion source = kelto_clip_get_source_region(controller_, clip);
    const KeltoAudioRegion placed = kelto_clip_get_track_region(controller_, clip);
    const std::string audio =
        owned_text(kelto_clip_get_source_audio_id(controller_, clip), kelto_c_string_release);
    orvo_playback_sequence_add_clip(sequence, row, audio.c_str(), engine_, source.from_sec,
                                    placed.from_sec, placed.to_sec,
                                    kelto_clip_get_fade_in_duration(controller_, clip),
                                    kelto_clip_get_fade_out_duration(controller_, clip));
    last_end = std::max(last_end, placed.to_sec);
  });
  // The engine takes the sequence over here, so this method neither releases it nor uses it
  // afterwards.
  orvo_audio_engine_take_and_reset_playback_sequence(engine_, sequence);
  // Clips ending at 12 s and 30 s move an end of 20 s to 30 s. Removing the last clip does not
  // pull the end back here, and an empty project, with last_end at 0, changes nothing.
  if (last_end > end_of_content_) {
    end_of_content_ = last_end;
    if (observer_ != nullptr) {
      observer_->DidChange({.end_of_project = true});
    }
  }
}

}  // namespace vorrand::vexal
