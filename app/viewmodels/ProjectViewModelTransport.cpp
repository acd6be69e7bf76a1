// The project view model's transport: playback, recording, the playhead and the master gain.

#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>

#include "shell/AppLocations.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

namespace {

// Turns the user's transport commands into calls on the audio engine and the project controller,
// which must agree on whether a take is running. Starting a recording asks the engine first and
// the project second; stopping ends the engine first, so that the clip can be grown to its final
// position before the project closes the take. Between the two, UpdateRecordingSession grows the
// clip whenever it is called.
int next_recording_number() {
  static int counter = 0;
  return ++counter;
}

// Creates missing folders, then tries to create a real file, which tests the outcome rather than
// the permission bits. QTemporaryFile deletes its file when it is destroyed, so the probe leaves
// nothing behind.
bool is_writable_directory(const QString& directory) {
  if (!QDir().mkpath(directory)) {
    return false;
  }
  QTemporaryFile probe(directory + "/.halvory-write-test-XXXXXX");
  return probe.open();
}

}  // namespace

void ProjectViewModel::SetPlayheadPositionInSeconds(double position) {
  if (IsEngineRecording()) {
    return;
  }
  MovePlayheadTo(position);
}

// Stopping playback also ends a running take. If the engine records while playback is off, the
// call does nothing.
void ProjectViewModel::togglePlayback() {
  const bool playing = GetIsPlaying();
  if (!playing && !IsEngineRecording()) {
    startPlayback();
  } else if (playing) {
    stopPlayback();
    if (IsEngineRecording()) {
      stopRecording();
    }
  }
}

void ProjectViewModel::toggleRecording() {
  const bool playing = GetIsPlaying();
  const bool recording = IsEngineRecording();
  if (!recording) {
    startRecording();
    // startRecording can give up without a result, so the engine is asked again before playback is
    // started along with it.
    if (!playing && IsEngineRecording()) {
      startPlayback();
    }
  } else {
    if (!playing) {
      qCritical("An unexcpeted case is that player is off and recorder is on.");
    }
    stopRecording();
  }
}

void ProjectViewModel::startPlayback() {
  orvo_audio_engine_start_playback(&engine_);
}

void ProjectViewModel::stopPlayback() {
  orvo_audio_engine_stop_playback(&engine_);
}

void ProjectViewModel::startRecording() {
  const QString directory = recording_directory();
  const std::int64_t armed = kelto_controller_index_of_armed_track(&controller_);
  QString problem;
  if (armed < 0) {
    problem = "No track is armed for recording. Arm a track first.";
  } else if (directory.isEmpty()) {
    problem = "There is no music folder to keep recordings in.";
  } else if (!is_writable_directory(directory)) {
    problem = QString("The recordings folder '%1' cannot be written to.").arg(directory);
  }
  if (!problem.isEmpty()) {
    emit errorMessageOccurred("Unable to Start Recording", problem);
    return;
  }
  const QString path = QString("%1Recording-%2-%3.wav")
                           .arg(directory, QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss"))
                           .arg(next_recording_number());
  const QByteArray utf8 = path.toUtf8();
  // If the engine refuses, the project never opens a take and none of the recording signals are
  // sent.
  if (!orvo_audio_engine_start_recording(&engine_, static_cast<std::uint64_t>(armed),
                                         utf8.constData())) {
    return;
  }
  emit recordingWillStart();
  kelto_controller_start_recording(&controller_, utf8.constData());
  emit recordingDidStart();
  UpdateCopyPasteState();
}

void ProjectViewModel::stopRecording() {
  // Read before the stop, since the answer is needed afterwards to decide on the last growth.
  const bool was_recording = IsEngineRecording();
  orvo_audio_engine_stop_recording(&engine_);
  if (was_recording) {
    // The take ends where the engine stopped it, not at the last tick.
    kelto_controller_set_playhead_position_in_seconds(
        &controller_, orvo_audio_engine_get_playhead_position(&engine_));
    GrowRecordingClip();
  }
  emit recordingWillStop();
  kelto_controller_end_recording(&controller_);
  emit recordingDidStop();
  UpdateUndoRedoState();
}

void ProjectViewModel::UpdateRecordingSession() {
  if (IsEngineRecording()) {
    GrowRecordingClip();
  }
}

void ProjectViewModel::GrowRecordingClip() {
  const std::int64_t clip = kelto_controller_update_recording(&controller_);
  emit clipsUpdated({static_cast<int>(clip)});
  end_of_content_ = std::max(end_of_content_, playhead_position_);
  viewport_.SetContentEnd(end_of_content_);
}

void ProjectViewModel::setMasterGain(double gain) {
  // The engine gets the value the project stored, not the one asked for, so the two agree even if
  // the project adjusts it.
  const double stored = kelto_controller_set_master_gain(&controller_, gain);
  orvo_audio_engine_set_master_output_gain(&engine_, static_cast<float>(stored));
  emit masterGainChanged();
  UpdateUndoRedoState();
}

}  // namespace vorrand::vexal
