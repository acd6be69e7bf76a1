// The project view model's 8 ms tick: the engine's notifications, the device's state, the
// meters and the playback sequence.

#include <algorithm>

#include "shell/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"
#include "viewmodels/TrackStateToEngine.h"

namespace vorrand::vexal {

namespace {

// Runs one tick of the view model: it collects the engine's updates, copies engine state into the
// project controller, reads the controller back into cached members and emits signals for the
// interface. Update fixes the order, and later steps lean on earlier ones: sample rate and
// playhead go to the controller before the steps that read them back. The playback sequence is
// rebuilt when the controller reports changed tracks, and also when the device's rate or block
// size changes to a usable pair.
QString text_of(const OrvoAudioEngineUpdateField& field) {
  return field.text != nullptr ? QString::fromUtf8(field.text) : QString();
}

struct NormalizedLevels {
  float left_peak, right_peak, left_avg, right_avg;
};

// A meter's four values on the 0..1 scale the interface shows. Without a device the engine's
// neutral level is 0 dB; nothing sounds then, so the meter shows nothing.
NormalizedLevels normalized_levels(OrvoAudioEngine& engine, int channels,
                                   OrvoLevelPair (*peak_of)(OrvoAudioEngine*),
                                   OrvoLevelPair (*average_of)(OrvoAudioEngine*)) {
  if (channels == 0) {
    // The empty braces set all four floats to 0, the bottom of the scale.
    return {};
  }
  const OrvoLevelPair peak = peak_of(&engine);
  const OrvoLevelPair average = average_of(&engine);
  return {orvo_normalize_decibel(peak.left), orvo_normalize_decibel(peak.right),
          orvo_normalize_decibel(average.left), orvo_normalize_decibel(average.right)};
}

}  // namespace

// Keep UpdatePlayheadPosition ahead of UpdateRecordingSession: growing the take reads
// playhead_position_, which would otherwise be one tick old.
void ProjectViewModel::Update() {
  UpdateAudioEngine();
  UpdateProjectStateWithAudioEngineState();
  UpdateSamplesPerSecond();
  UpdatePlayheadPosition();
  UpdateInputChannel();
  UpdateMasterOutputChannel();
  emit trackOutputChannelsLevelChanged();
  UpdateRecordingSession();
  ResetPlaybackSequenceIfNeeded();
  // After the rebuild, so that the export renders the sequence of every clip read.
  StartExportWhenAudioIsRead();
  emit updatePluginSlotState();
  UpdateAppVersionChecking();
  UpdatePluginScanner();
}

// Both the list and each copied update are owned here and given back through their own release
// functions, so an early exit from the loop would not leak them.
void ProjectViewModel::UpdateAudioEngine() {
  const std::unique_ptr<OrvoAudioEngineUpdates, decltype(&orvo_audio_engine_updates_release)>
      updates(orvo_audio_engine_update(&engine_), &orvo_audio_engine_updates_release);
  const std::uint64_t count = orvo_audio_engine_updates_get_size(updates.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::unique_ptr<OrvoAudioEngineUpdate, decltype(&orvo_audio_engine_update_release)>
        update(orvo_audio_engine_update_copy_at_index(updates.get(), i),
               &orvo_audio_engine_update_release);
    // A null copy is skipped, because the handler takes a reference and reads the type at once.
    if (update) {
      HandleEngineUpdate(*update);
    }
  }
}

// The fields a and b are read as text, number, flag or handle depending on the type, so each case
// may touch only the members that its type fills.
void ProjectViewModel::HandleEngineUpdate(const OrvoAudioEngineUpdate& update) {
  switch (update.type) {
    case ORVO_UPDATE_PLAYBACK_STATE_CHANGED:
      // Logged so that a session driven from outside can wait for the transport.
      qInfo(GetIsPlaying() ? "playback started" : "playback stopped");
      emit isPlayingChanged();
      break;
    case ORVO_UPDATE_RECORDING_STATE_CHANGED:
      qInfo(GetIsRecording() ? "recording started" : "recording stopped");
      emit isRecordingChanged();
      // Only a stop that names a file is announced; a start, or a stop without a path, changes the
      // state and nothing more.
      if (update.a.flag == 0 && !text_of(update.b).isEmpty()) {
        emit promptMessageOccurred(PromptMessageTypeClass::TransientInfo,
                                   QString("Recording saved to '%1'.").arg(text_of(update.b)));
      }
      break;
    case ORVO_UPDATE_BUFFER_CREATED:
      HandleBufferCreated(text_of(update.a), update.b.number);
      break;
    case ORVO_UPDATE_BUFFER_UPDATED:
      emit audioBufferUpdated(text_of(update.a));
      break;
    case ORVO_UPDATE_BUFFER_COMPLETED: {
      // The worker answers in order: while the file's new buffer is not yet created, this ends
      // a reading begun before the reload (an import of the same file), not the project's own.
      const std::string id = text_of(update.a).toStdString();
      if (pending_buffer_ids_.count(id) == 0) {
        decoding_buffer_ids_.erase(id);
      }
      // An empty Info text replaces the import message shown until now.
      emit promptMessageOccurred(PromptMessageTypeClass::Info, QString());
      break;
    }
    case ORVO_UPDATE_IMPORT_FAILED:
      HandleImportFailed(text_of(update.a), text_of(update.b));
      break;
    case ORVO_UPDATE_MASTER_CACHE_UPDATED:
      emit masterCacheUpdated();
      break;
    case ORVO_UPDATE_EXPORT_STARTED:
      export_progress_ = 0;
      emit exportProgressChanged();
      break;
    case ORVO_UPDATE_EXPORT_PROGRESS:
      // Field a holds the total and b the part done: 50 of 200 gives 0.25, and 210 of 200 is held
      // at 1. A total of 0 gives 0 instead of a division by zero.
      export_progress_ = update.a.number > 0 ? std::min(1.0, update.b.number / update.a.number) : 0;
      emit exportProgressChanged();
      break;
    case ORVO_UPDATE_EXPORT_FINISHED:
      HandleExportFinished(text_of(update.a), text_of(update.b));
      break;
    case ORVO_UPDATE_PLUGIN_RETURNED:
      // The cast checks nothing at run time, so the handle must really point to an
      // AbstractPluginInstance.
      DropMountedPlugin(static_cast<const AbstractPluginInstance*>(update.a.handle));
      break;
    case ORVO_UPDATE_RECORDING_FAILED:
      emit errorMessageOccurred(
          "Recording Failed",
          QString("Recording to \"%1\" stopped: %2").arg(text_of(update.a), text_of(update.b)));
      break;
    default:
      break;
  }
}

// Carries the engine's rate, block size and running playhead over to the project. The rate is
// compared with samples_per_second_, which changes only when UpdateSamplesPerSecond reads it back
// from the controller.
void ProjectViewModel::UpdateProjectStateWithAudioEngineState() {
  const std::uint32_t rate = orvo_audio_engine_get_sample_rate(&engine_);
  const std::uint32_t block = orvo_audio_engine_get_buffer_size(&engine_);
  if (static_cast<int>(rate) != samples_per_second_) {
    kelto_controller_set_samples_per_second(&controller_, rate);
  }
  if (static_cast<int>(block) != buffer_size_) {
    buffer_size_ = static_cast<int>(block);
    emit bufferSizeChanged();
  }
  // A second pair of remembered values serves to notice a device change. Zeros are remembered too,
  // so going from 48000/512 to 0/0 and back to 48000/512 counts as two changes, and the second one
  // pushes the state again.
  if (rate != engine_sample_rate_ || block != engine_buffer_size_) {
    engine_sample_rate_ = rate;
    engine_buffer_size_ = block;
    if (rate != 0 && block != 0) {
      PushEngineStateAfterDeviceChange();
    }
  }
  // While the transport runs, the engine's clock leads. When it is idle the controller's position
  // is left alone, so a playhead moved by hand stays put.
  if (GetIsPlaying() || IsEngineRecording()) {
    kelto_controller_set_playhead_position_in_seconds(
        &controller_, orvo_audio_engine_get_playhead_position(&engine_));
  }
}

void ProjectViewModel::PushEngineStateAfterDeviceChange() {
  // A device that (re)started may have found nothing of what was sent before it existed.
  ResetPlaybackSequence();
  orvo_audio_engine_set_master_output_gain(&engine_, static_cast<float>(GetMasterGain()));
  PushTrackStateToEngine();
}

void ProjectViewModel::UpdateSamplesPerSecond() {
  const auto rate = static_cast<int>(kelto_project_get_samples_per_second(&controller_));
  if (rate != samples_per_second_) {
    samples_per_second_ = rate;
    emit samplesPerSecondChanged();
  }
}

void ProjectViewModel::UpdatePlayheadPosition() {
  const double position = kelto_project_get_playhead_position_in_seconds(&controller_);
  // NaN compares unequal even to itself, so while either value is NaN the signal goes out on every
  // tick.
  if (position != playhead_position_ || std::isnan(position) || std::isnan(playhead_position_)) {
    playhead_position_ = position;
    emit playheadPositionInSecondsChanged();
  }
}

void ProjectViewModel::UpdateInputChannel() {
  const int channels = orvo_audio_engine_get_input_channel_count(&engine_);
  if (channels != input_channel_count_) {
    input_channel_count_ = channels;
    emit inputChannelCountChanged();
  }
  // The count is signalled only on a change, but the four levels are stored and signalled on every
  // tick, also when they are equal to the last ones.
  const NormalizedLevels levels =
      normalized_levels(engine_, channels, &orvo_audio_engine_get_input_peak_level,
                        &orvo_audio_engine_get_input_average_level);
  input_left_peak_ = levels.left_peak;
  input_right_peak_ = levels.right_peak;
  input_left_avg_ = levels.left_avg;
  input_right_avg_ = levels.right_avg;
  emit inputLevelLeftPeakChanged();
  emit inputLevelRightPeakChanged();
  emit inputLevelLeftAvgChanged();
  emit inputLevelRightAvgChanged();
}

void ProjectViewModel::UpdateMasterOutputChannel() {
  const int channels = orvo_audio_engine_get_master_output_channel_count(&engine_);
  if (channels != master_output_channel_count_) {
    master_output_channel_count_ = channels;
    emit masterOutputChannelCountChanged();
  }
  const NormalizedLevels levels =
      normalized_levels(engine_, channels, &orvo_audio_engine_get_master_output_peak_level,
                        &orvo_audio_engine_get_master_output_average_level);
  master_left_peak_ = levels.left_peak;
  master_right_peak_ = levels.right_peak;
  master_left_avg_ = levels.left_avg;
  master_right_avg_ = levels.right_avg;
  emit masterOutputLevelLeftPeakChanged();
  emit masterOutputLevelRightPeakChanged();
  emit masterOutputLevelLeftAvgChanged();
  emit masterOutputLevelRightAvgChanged();
}

void ProjectViewModel::ResetPlaybackSequenceIfNeeded() {
  if (kelto_controller_has_track_sequence_updated(&controller_)) {
    ResetPlaybackSequence();
  }
}

// Builds a complete new sequence from the controller instead of patching the old one. A project
// without tracks yields an empty sequence, which still replaces whatever the engine held.
void ProjectViewModel::ResetPlaybackSequence() {
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&controller_);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(tracks);
  double last_end = 0;
  for (std::uint64_t row = 0; row < tracks; ++row) {
    // Two ways of naming a track meet here: the controller wants the track's id, the engine's
    // sequence wants its row.
    const auto track_id =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&controller_, row));
    const std::uint64_t clips = kelto_controller_get_number_of_clips(&controller_, track_id);
    for (std::uint64_t i = 0; i < clips; ++i) {
      const auto clip = static_cast<std::uint64_t>(
          kelto_controller_get_clip_id_at_index(&controller_, track_id, i));
      const KeltoAudioRegion source = kelto_clip_get_source_region(&controller_, clip);
      const KeltoAudioRegion placed = kelto_clip_get_track_region(&controller_, clip);
      const QString audio = q_string_from_owning_c_string(
          kelto_clip_get_source_audio_id(&controller_, clip), kelto_c_string_release);
      // Only the start of the source region is passed, so the length follows from the placed
      // region: a source start of 2 with a placement from 10 to 14 describes 4 seconds. The
      // temporary UTF-8 bytes live until this call returns.
      orvo_playback_sequence_add_clip(sequence, row, audio.toUtf8().constData(), &engine_,
                                      source.from_sec, placed.from_sec, placed.to_sec,
                                      kelto_clip_get_fade_in_duration(&controller_, clip),
                                      kelto_clip_get_fade_out_duration(&controller_, clip));
      last_end = std::max(last_end, placed.to_sec);
    }
  }
  // The sequence is handed over here and not released by this method; do not touch the pointer
  // afterwards.
  orvo_audio_engine_take_and_reset_playback_sequence(&engine_, sequence);
  // The end only grows here: with 120 stored and the last clip ending at 90, it stays at 120.
  end_of_content_ = std::max(end_of_content_, last_end);
  viewport_.SetContentEnd(end_of_content_);
}

}  // namespace vorrand::vexal
