// The project view model's 8 ms tick, transport, recording, import and export.

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <memory>

#include "shell/AppLocations.h"
#include "shell/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"
#include "viewmodels/TrackChannelSettings.h"

namespace vorrand::vexal {

namespace {

// Drives the view model between the audio engine and the project controller: the tick, the
// transport, and the import and export of audio files. Engine work is asked for by a call and
// answered later by an update, which the tick passes to HandleEngineUpdate. What was asked is
// therefore kept in members until its answer comes: import requests by path, the project files
// still awaited, buffers still decoding, and the one export that may wait or run. An export waits
// until the project's audio is read and then starts from the tick, after the playback sequence has
// been brought up to date.
enum EngineUpdateKind : std::uint32_t {
  // The values are written out because they are compared with the engine's raw type number;
  // renumbering one would send updates to the wrong case.
  PlaybackStateChanged = 0,
  RecordingStateChanged = 1,
  BufferCreated = 2,
  BufferUpdated = 3,
  BufferCompleted = 4,
  ImportFailed = 5,
  MasterCacheUpdated = 6,
  ExportStarted = 7,
  ExportProgress = 8,
  ExportFinished = 9,
  PluginReturned = 10,
  RecordingFailed = 11,
};

// Turns a missing text into a null QString, for which isEmpty() is true, so callers need no
// pointer check. fromUtf8 copies the characters, so the result may outlive the update it came
// from.
QString text_of(const OrvoAudioEngineUpdateField& field) {
  return field.text != nullptr ? QString::fromUtf8(field.text) : QString();
}

// Recordings of one run are numbered so that two in the same second get different names.
struct NormalizedLevels {
  float left_peak, right_peak, left_avg, right_avg;
};

// A meter's four values on the 0..1 scale the interface shows. Without a device the engine's
// neutral level is 0 dB; nothing sounds then, so the meter shows nothing.
NormalizedLevels normalized_levels(OrvoAudioEngine& engine, int channels,
                                   OrvoLevelPair (*peak_of)(OrvoAudioEngine*),
                                   OrvoLevelPair (*average_of)(OrvoAudioEngine*)) {
  // Zero channels is taken to mean no device; the empty braces then give 0 for all four values.
  if (channels == 0) {
    return {};
  }
  const OrvoLevelPair peak = peak_of(&engine);
  const OrvoLevelPair average = average_of(&engine);
  return {orvo_normalize_decibel(peak.left), orvo_normalize_decibel(peak.right),
          orvo_normalize_decibel(average.left), orvo_normalize_decibel(average.right)};
}

// Counts from 1 and starts over with each run of the program, so the number alone is not unique;
// the file name also carries the date and time.
int next_recording_number() {
  static int counter = 0;
  return ++counter;
}

// Having the folder is not enough, as it may be read-only; opening a uniquely named temporary file
// proves that writing works. The file is removed again when probe goes out of scope.
bool is_writable_directory(const QString& directory) {
  if (!QDir().mkpath(directory)) {
    return false;
  }
  QTemporaryFile probe(directory + "/.halvory-write-test-XXXXXX");
  return probe.open();
}

}  // namespace

// The order matters. Engine updates come first, so an import answered now is already in the
// project when the sequence is checked. The controller receives rate and playhead before they are
// read back, and the playhead is read before the running take grows to it.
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

// Fetches the updates once per tick and handles them in list order, which the buffer bookkeeping
// relies on. The deleters release the list and each copy on every path out.
void ProjectViewModel::UpdateAudioEngine() {
  const std::unique_ptr<OrvoAudioEngineUpdates, decltype(&orvo_audio_engine_updates_release)>
      updates(orvo_audio_engine_update(&engine_), &orvo_audio_engine_updates_release);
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

// Dispatches one update. Which members of a and b carry meaning depends on the type, and a type
// not listed is ignored.
void ProjectViewModel::HandleEngineUpdate(const OrvoAudioEngineUpdate& update) {
  switch (update.type) {
    case PlaybackStateChanged:
      // Logged so that a session driven from outside can wait for the transport.
      qInfo(GetIsPlaying() ? "playback started" : "playback stopped");
      emit isPlayingChanged();
      break;
    case RecordingStateChanged:
      qInfo(GetIsRecording() ? "recording started" : "recording stopped");
      emit isRecordingChanged();
      // Flag 0 marks the stop, and b then names the finished file. Without a path there is nothing
      // to announce.
      if (update.a.flag == 0 && !text_of(update.b).isEmpty()) {
        emit promptMessageOccurred(PromptMessageTypeClass::TransientInfo,
                                   QString("Recording saved to '%1'.").arg(text_of(update.b)));
      }
      break;
    case BufferCreated:
      HandleBufferCreated(text_of(update.a), update.b.number);
      break;
    case BufferUpdated:
      emit audioBufferUpdated(text_of(update.a));
      break;
    case BufferCompleted: {
      // The worker answers in order: while the file's new buffer is not yet created, this ends
      // a reading begun before the reload (an import of the same file), not the project's own.
      const std::string id = text_of(update.a).toStdString();
      if (pending_buffer_ids_.count(id) == 0) {
        decoding_buffer_ids_.erase(id);
      }
      // Clears the "Importing..." message by sending an empty one.
      emit promptMessageOccurred(PromptMessageTypeClass::Info, QString());
      break;
    }
    case ImportFailed:
      HandleImportFailed(text_of(update.a), text_of(update.b));
      break;
    case MasterCacheUpdated:
      emit masterCacheUpdated();
      break;
    case ExportStarted:
      export_progress_ = 0;
      emit exportProgressChanged();
      break;
    case ExportProgress:
      // With a total of 400 and 100 done this gives 0.25. The upper limit keeps an overshoot at 1,
      // and a total of 0 gives 0, never the -1 that stands for no export.
      export_progress_ = update.a.number > 0 ? std::min(1.0, update.b.number / update.a.number) : 0;
      emit exportProgressChanged();
      break;
    case ExportFinished:
      HandleExportFinished(text_of(update.a), text_of(update.b));
      break;
    case PluginReturned:
      // Nothing verifies this cast, so the engine must hand back the same kind of pointer it was
      // given.
      DropMountedPlugin(static_cast<const AbstractPluginInstance*>(update.a.handle));
      break;
    case RecordingFailed:
      emit errorMessageOccurred(
          "Recording Failed",
          QString("Recording to \"%1\" stopped: %2").arg(text_of(update.a), text_of(update.b)));
      break;
    default:
      break;
  }
}

// Sorts a new buffer into one of three cases: a file the opened project was waiting for, a buffer
// nobody asked to import, or the answer to an import request. Only the last one creates a clip.
// The project's own files are looked up first, so they never use up an import request.
void ProjectViewModel::HandleBufferCreated(const QString& buffer_id, double duration) {
  const std::string key = buffer_id.toStdString();
  if (pending_buffer_ids_.erase(key) != 0) {
    emit audioBufferUpdated(buffer_id);
    // The sequence is rebuilt once, after the last awaited file, rather than for each file. A
    // failed file also leaves the set, so HandleImportFailed has the same ending for the case
    // where the failure comes last.
    if (pending_buffer_ids_.empty()) {
      ResetPlaybackSequence();
      ReportUnreadableProjectAudio();
    }
    return;
  }
  const auto requests = import_requests_.find(key);
  if (requests == import_requests_.end()) {
    emit audioBufferUpdated(buffer_id);
    return;
  }
  // Requests for one path are served first come, first served. The request must be copied, because
  // the erase that follows would leave a reference to the front element dangling.
  const ImportRequest request = requests->second.front();
  requests->second.erase(requests->second.begin());
  // An empty list is removed from the map, so any entry found there has at least one request and
  // front() is valid.
  if (requests->second.empty()) {
    import_requests_.erase(requests);
  }
  // For example, a request made at reload count 3 and answered at 4 is dropped without a clip, but
  // it has still been taken off its list, so it cannot be matched to a later answer.
  if (request.reload != reload_count_) {
    // Asked for under a project that is no longer open.
    emit audioBufferUpdated(buffer_id);
    return;
  }
  // A file already in memory sends no more word; one still being read holds up an export.
  if (orvo_audio_engine_is_buffer_complete(&engine_, key.c_str())) {
    emit promptMessageOccurred(PromptMessageTypeClass::Info, QString());
  } else {
    // The id stays in this set until the buffer is reported complete or failed.
    decoding_buffer_ids_.insert(key);
  }
  // The two import signals enclose the change to the project, and the second one is sent even if
  // the clip could not be made, so a listener always sees the pair.
  emit importWillStart(request.track_index);
  const std::uint64_t clip =
      kelto_controller_import_clip(&controller_, static_cast<std::uint64_t>(request.track_index),
                                   key.c_str(), duration, request.start);
  emit importHasStarted(request.track_index);
  UpdateUndoRedoState();
  // The largest 64-bit value is the controller's sign that no clip was created.
  if (clip == UINT64_MAX) {
    emit errorMessageOccurred(
        "File Import Failed",
        QString("Failed to import \"%1\": %2").arg(buffer_id, "the target track no longer exists"));
  }
}

// Clears the path from the bookkeeping before deciding how to report it. A file imported by hand
// is reported at once; a file of the project being opened is collected for a joint message.
void ProjectViewModel::HandleImportFailed(const QString& path, const QString& error) {
  const std::string key = path.toStdString();
  // Without this, a file that fails halfway would count as still being read and keep a waiting
  // export from starting.
  decoding_buffer_ids_.erase(key);
  const auto requests = import_requests_.find(key);
  if (requests != import_requests_.end()) {
    // One failure answers one request, the oldest; further requests for the same path keep waiting
    // for their own answers.
    requests->second.erase(requests->second.begin());
    if (requests->second.empty()) {
      import_requests_.erase(requests);
    }
  }
  // erase returns the number of entries removed, so 0 means the project was not waiting for this
  // path.
  if (pending_buffer_ids_.erase(key) == 0) {
    emit errorMessageOccurred("File Import Failed",
                              QString("Failed to import \"%1\": %2").arg(path, error));
    return;
  }
  // A file of the project being opened: one window names them all once every file is tried.
  unreadable_audio_.push_back(path);
  unreadable_reasons_.push_back(error);
  if (pending_buffer_ids_.empty()) {
    ResetPlaybackSequence();
    ReportUnreadableProjectAudio();
  }
}

// Joins the collected failures into one message, one line per file. With nothing collected it
// stays silent, so it can be called after every load.
void ProjectViewModel::ReportUnreadableProjectAudio() {
  if (unreadable_audio_.empty()) {
    return;
  }
  QString message =
      "These audio files could not be loaded. Their clips stay in the project, "
      "silent, and saving keeps their paths:";
  for (std::size_t i = 0; i < unreadable_audio_.size(); ++i) {
    message += QString("\n\"%1\": %2").arg(unreadable_audio_[i], unreadable_reasons_[i]);
  }
  emit errorMessageOccurred("Missing Audio Files", message);
}

// Ends an export in each of its outcomes, told apart by the two texts: an error means failure, a
// path without an error means success, and both empty means cancelled. CancelWaitingExport uses
// the last form for an export the engine never saw.
void ProjectViewModel::HandleExportFinished(const QString& reported_path, const QString& error) {
  // An export that could not start reports no path; the message names the one asked for.
  const QString path =
      reported_path.isEmpty() && !error.isEmpty() ? exporting_path_ : reported_path;
  // The path was copied above, so the member can be cleared now.
  exporting_path_.clear();
  // -1 means that no export is under way. Together with export_requested_ it is reset before
  // exportFinished is sent, so a slot called directly by that signal already finds the view model
  // ready for another export.
  export_progress_ = -1;
  export_requested_ = false;
  emit exportProgressChanged();
  // The plugin copies may go only now, since the engine was given bare pointers to them for the
  // length of the export.
  export_plugin_instances_.clear();
  emit exportFinished(path, error);
  if (!error.isEmpty()) {
    emit errorMessageOccurred("Project Export Failed",
                              QString("Failed to Export to \"%1\": %2").arg(path, error));
  } else if (!path.isEmpty()) {
    emit promptMessageOccurred(PromptMessageTypeClass::TransientInfo,
                               QString("Project exported to '%1'.").arg(path));
  } else {
    emit promptMessageOccurred(PromptMessageTypeClass::TransientInfo, "Export was cancelled.");
  }
}

// Brings the project in line with the device. samples_per_second_ is not set here but follows from
// the controller in UpdateSamplesPerSecond; if the controller kept a different rate, the call
// would be repeated on each tick.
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
  // Separate from the comparisons above, because those track what the interface was told and this
  // one tracks the device. The new pair is stored before the push, so one change leads to one
  // push.
  if (rate != engine_sample_rate_ || block != engine_buffer_size_) {
    engine_sample_rate_ = rate;
    engine_buffer_size_ = block;
    // Both values must be present. A device that reports 44100 with block size 0 is remembered but
    // gets nothing; when the block size turns to 512 the pair has changed again and the push
    // follows.
    if (rate != 0 && block != 0) {
      PushEngineStateAfterDeviceChange();
    }
  }
  // The engine leads only while playing or recording; otherwise its position would overwrite one
  // set through SetPlayheadPositionInSeconds.
  if (GetIsPlaying() || IsEngineRecording()) {
    kelto_controller_set_playhead_position_in_seconds(
        &controller_, orvo_audio_engine_get_playhead_position(&engine_));
  }
}

// Sends again the sequence, the master gain and the track settings, regardless of whether the
// project changed in the meantime.
void ProjectViewModel::PushEngineStateAfterDeviceChange() {
  // A device that (re)started may have found nothing of what was sent before it existed.
  ResetPlaybackSequence();
  orvo_audio_engine_set_master_output_gain(&engine_, static_cast<float>(GetMasterGain()));
  PushTrackChannelSettings();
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
  // A change from or to NaN counts as a change, and a lasting NaN is signalled again on every
  // tick, since NaN never equals itself.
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
  // Levels are signalled on every tick without comparison; when the device disappears, this is
  // also what brings the meter down to 0.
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
  // Works like the input meter but with the master output's readers, which normalized_levels takes
  // as function pointers.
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

void ProjectViewModel::UpdateRecordingSession() {
  if (IsEngineRecording()) {
    GrowRecordingClip();
  }
}

// Lets the controller extend the take's clip to the current playhead and reports that clip as
// changed. It must run only while a take is open in the project, which both callers check through
// the engine's recording state.
void ProjectViewModel::GrowRecordingClip() {
  const std::int64_t clip = kelto_controller_update_recording(&controller_);
  emit clipsUpdated({static_cast<int>(clip)});
  // Taking the larger value means that a take recorded in the middle of the project does not pull
  // its end back: with the end at 60 and the playhead at 20 it stays at 60.
  end_of_content_ = std::max(end_of_content_, playhead_position_);
  emit endOfProjectInSecondsChanged();
}

void ProjectViewModel::ResetPlaybackSequenceIfNeeded() {
  if (kelto_controller_has_track_sequence_updated(&controller_)) {
    ResetPlaybackSequence();
  }
}

// Rebuilds the engine's sequence from the controller's tracks and clips. It is called for a
// changed project, a changed device and the end of loading, so it must not depend on what the
// engine held before.
void ProjectViewModel::ResetPlaybackSequence() {
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&controller_);
  OrvoPlaybackSequence* sequence = orvo_playback_sequence_create(tracks);
  double last_end = 0;
  for (std::uint64_t row = 0; row < tracks; ++row) {
    // The id addresses the track in the controller, while row is its place in the engine's
    // sequence; mixing them up would put clips on the wrong track.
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
      // Gives the engine the start within the source file and both ends on the track. With a
      // source start of 3 and a placement from 8 to 13, the clip covers 5 seconds from second 3 of
      // the file. The UTF-8 bytes are a temporary that lasts only for this call.
      orvo_playback_sequence_add_clip(sequence, row, audio.toUtf8().constData(), &engine_,
                                      source.from_sec, placed.from_sec, placed.to_sec,
                                      kelto_clip_get_fade_in_duration(&controller_, clip),
                                      kelto_clip_get_fade_out_duration(&controller_, clip));
      last_end = std::max(last_end, placed.to_sec);
    }
  }
  // The engine takes the sequence over, which is why it is held by a bare pointer and not released
  // here.
  orvo_audio_engine_take_and_reset_playback_sequence(&engine_, sequence);
  // Deleting the last clip does not shorten the project here, because the earlier end is kept if
  // it is larger.
  end_of_content_ = std::max(end_of_content_, last_end);
  emit endOfProjectInSecondsChanged();
}

// Ignored during a take, since the clip being recorded grows to the playhead.
void ProjectViewModel::SetPlayheadPositionInSeconds(double position) {
  if (IsEngineRecording()) {
    return;
  }
  MovePlayheadTo(position);
}

// Playback and a take stop together. The playing state is read once at the start, so the branch
// does not change its mind after stopPlayback.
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
    // Playback joins in only if the recording really began; after a refused start the transport
    // stays as it was.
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

// Checks everything that can be checked before the engine is asked, and shows one message for the
// first obstacle found.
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
  // No separator is added between the folder and the name, so the folder's path has to end with
  // one. The running number keeps two takes of the same second apart.
  const QString path = QString("%1Recording-%2-%3.wav")
                           .arg(directory, QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss"))
                           .arg(next_recording_number());
  // Kept in a variable because both the engine and the project receive this same path, and the
  // pointer must stay valid for both calls.
  const QByteArray utf8 = path.toUtf8();
  // The engine goes first: if it refuses, the project has no open take that would need to be
  // undone. armed is not negative here, so the cast keeps its value.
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
  // The state has to be read before the engine is stopped. It guards the final growth, while the
  // signals and the closing of the take below run in either case.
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

void ProjectViewModel::setMasterGain(double gain) {
  // What the project stored is passed on, so sound and project hold the same gain even where the
  // asked value was altered.
  const double stored = kelto_controller_set_master_gain(&controller_, gain);
  orvo_audio_engine_set_master_output_gain(&engine_, static_cast<float>(stored));
  emit masterGainChanged();
  UpdateUndoRedoState();
}

// Checks the target, files a request under the path and asks the engine to read the file. The clip
// itself is made later in HandleBufferCreated, once the duration is known.
void ProjectViewModel::importAudioFile(const QUrl& chosen_url, int at_index,
                                       double at_start_in_sec) {
  const QUrl file_url = local_file_url(chosen_url);
  if (IsEngineRecording()) {
    return;
  }
  const QString path = file_url.toLocalFile();
  // A negative index asks for the selected track. That lookup may be negative as well, so the sign
  // is tested before the cast, which would turn -1 into a huge number.
  const std::int64_t track_index =
      at_index >= 0 ? at_index : kelto_controller_index_of_selected_track(&controller_);
  if (track_index < 0 || static_cast<std::uint64_t>(track_index) >=
                             kelto_controller_get_number_of_tracks(&controller_)) {
    emit errorMessageOccurred(
        "File Import Failed",
        QString("Failed to import \"%1\": %2").arg(path, "choose a track to import the file to"));
    return;
  }
  // A negative start means the playhead. It is settled now, so the clip lands where the playhead
  // was at the request: with -1 and a playhead at 12.5 it starts at 12.5, however long reading
  // takes.
  const double start = at_start_in_sec >= 0 ? at_start_in_sec : playhead_position_;
  // Must be filed before the engine is asked, and under the same path text, because the answer is
  // matched by that text. The reload count ties the request to the project now open.
  import_requests_[path.toStdString()].push_back(
      {static_cast<int>(track_index), start, reload_count_});
  orvo_audio_engine_create_buffer_from_file(&engine_, path.toUtf8().constData());
  emit promptMessageOccurred(PromptMessageTypeClass::Info,
                             QString("Importing '%1'...").arg(file_url.fileName()));
}

void ProjectViewModel::exportAudioFile(const QUrl& chosen_url, const QString& format,
                                       int sample_rate, int channel_count) {
  const QUrl file_url = local_file_url(chosen_url);
  // One export at a time: its plugin copies stay alive until the engine reports it finished.
  if (IsEngineRecording()) {
    return;
  }
  // The flag covers the whole time from the request to the final report, including the wait, when
  // the progress is still -1.
  if (export_requested_ || export_progress_ != -1) {
    emit promptMessageOccurred(PromptMessageTypeClass::Warn,
                               waiting_export_ ? "An export is already waiting for audio files."
                                               : "An export is already running.");
    return;
  }
  // A file of a project just opened or imported may still be reading: the renderer would take
  // the missing part for silence. The tick starts the export once it is all in memory.
  export_requested_ = true;
  waiting_export_ =
      ExportRequest{file_url.toLocalFile(), format != "WAV", sample_rate, channel_count};
  if (IsProjectAudioPending()) {
    emit promptMessageOccurred(PromptMessageTypeClass::Info,
                               "Waiting for audio files to be read before exporting...");
  }
}

// Called on each tick and usually does nothing. A take begun during the wait cancels the export
// instead of delaying it further.
void ProjectViewModel::StartExportWhenAudioIsRead() {
  if (!waiting_export_ || IsProjectAudioPending()) {
    return;
  }
  if (IsEngineRecording()) {
    CancelWaitingExport();
    return;
  }
  StartExport();
}

// Unlike CancelExport, this tells the interface, by way of HandleExportFinished, which also resets
// the flags so that a new export can be asked for.
void ProjectViewModel::CancelWaitingExport() {
  if (waiting_export_) {
    waiting_export_.reset();
    HandleExportFinished(QString(), QString());  // reported as cancelled
  }
}

// Needs a waiting request, as the optional is read without a test. It gathers the chapters, makes
// a separate copy of each loaded plugin and hands everything to the engine, whose end report
// arrives later as an update.
void ProjectViewModel::StartExport() {
  const ExportRequest request = *waiting_export_;
  // Emptied before the engine starts: from here on the export counts as running, not waiting, and
  // the tick cannot start it twice.
  waiting_export_.reset();
  exporting_path_ = request.path;
  const std::unique_ptr<OrvoChapterSequence, decltype(&orvo_chapter_sequence_release)> chapters(
      orvo_chapter_sequence_create(), &orvo_chapter_sequence_release);
  const std::uint64_t chapter_count = kelto_controller_get_number_of_chapters(&controller_);
  for (std::uint64_t i = 0; i < chapter_count; ++i) {
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&controller_, i));
    const QString title = q_string_from_owning_c_string(
        kelto_chapter_copy_title(&controller_, chapter), kelto_c_string_release);
    orvo_chapter_sequence_add_chapter(chapters.get(), title.toUtf8().constData(),
                                      kelto_chapter_from_sec(&controller_, chapter));
  }
  const std::unique_ptr<OrvoPluginSubstitutionMap, decltype(&orvo_plugin_substitution_map_release)>
      substitutions(orvo_plugin_substitution_map_create(), &orvo_plugin_substitution_map_release);
  // The copies are owned by this member and not by the substitution map, because the map is
  // released when this method returns while the export goes on.
  export_plugin_instances_.clear();
  // Used both for creating the plugin copies and for the export call, so the copies are prepared
  // for the block size they will meet.
  constexpr int export_block_size = 256;
  for (const auto& [slot_id, live] : loader_.GetLoadedPluginPairs()) {
    const auto description = live->GetPluginDescription();
    // A plugin without a description, or one whose copy cannot be created, is left out of the map,
    // and the export goes ahead with the rest.
    if (!description) {
      continue;
    }
    auto copy = description->CreatePluginInstance(loader_, request.sample_rate,
                                                  request.channel_count, export_block_size);
    if (!copy) {
      continue;
    }
    // Brings the live plugin's present state into the copy; later changes to the live one do not
    // reach it through this code.
    live->CopyPluginStateTo(*copy);
    // Must come before the move below, after which copy.get() would be null.
    orvo_plugin_substitution_map_insert(substitutions.get(), live.get(), copy.get());
    export_plugin_instances_.push_back(std::move(copy));
  }
  orvo_audio_engine_export_to_file(&engine_, request.path.toUtf8().constData(),
                                   request.is_mp3 ? 1 : 0,
                                   static_cast<std::uint16_t>(request.channel_count),
                                   static_cast<std::uint32_t>(request.sample_rate),
                                   export_block_size, chapters.get(), substitutions.get());
}

// Drops a waiting export silently and, whether or not one was waiting, asks the engine to cancel.
// For a running export the flags stay set until the engine's final report.
void ProjectViewModel::CancelExport() {
  // Called on the way out: nobody waits for word of an export that never started.
  if (waiting_export_) {
    waiting_export_.reset();
    export_requested_ = false;
  }
  orvo_audio_engine_cancel_export(&engine_);
}

void ProjectViewModel::togglePlayheadFollowModeOn() {
  playhead_follow_mode_ = !playhead_follow_mode_;
  emit playheadFollowModeOnChanged();
}

// Acts only while playing or recording; with the transport at rest the mode stays on and is in
// force at the next start.
void ProjectViewModel::turnOffPlayheadFollwModeIfNeeded() {
  if (playhead_follow_mode_ && (GetIsPlaying() || IsEngineRecording())) {
    playhead_follow_mode_ = false;
    emit playheadFollowModeOnChanged();
  }
}

}  // namespace vorrand::vexal
