// The project view model's imports and exports, and the reading of a project's audio files.

#include <QFileInfo>

#include <memory>

#include "shell/AppLocations.h"
#include "shell/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

// Sorts a finished buffer into one of three cases: it belongs to the project being opened, nobody
// asked to import it, or it answers an import request. The project's own files are checked first,
// and they never create a clip here.
void ProjectViewModel::HandleBufferCreated(const QString& buffer_id, double duration) {
  const std::string key = buffer_id.toStdString();
  // erase returns the number of keys removed, so one call both tests for the file and ticks it
  // off.
  if (pending_buffer_ids_.erase(key) != 0) {
    emit audioBufferUpdated(buffer_id);
    // The last outstanding file triggers the work: the playback sequence is rebuilt once for all
    // of them, and failures gathered on the way are reported together. HandleImportFailed does the
    // same when the last file is an unreadable one.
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
  // Copied out before the erase destroys the element. Requests for one file queue in order:
  // importing the same file to track 0 and then track 2 leaves two entries, and the first answer
  // serves track 0.
  const ImportRequest request = requests->second.front();
  requests->second.erase(requests->second.begin());
  // Dropping the empty list keeps the rule that a key in the map has at least one request, which
  // is what makes front() valid above.
  if (requests->second.empty()) {
    import_requests_.erase(requests);
  }
  if (request.reload != reload_count_) {
    // Asked for under a project that is no longer open.
    emit audioBufferUpdated(buffer_id);
    return;
  }
  // A file already in memory sends no more word; one still being read holds up an export.
  if (orvo_audio_engine_is_buffer_complete(&engine_, key.c_str())) {
    emit promptMessageOccurred(PromptMessageTypeClass::Info, QString());
  } else {
    // Keyed like the other sets by the file's path in UTF-8; HandleImportFailed removes the entry
    // if the read fails later.
    decoding_buffer_ids_.insert(key);
  }
  // The pair of signals encloses the model's change and is completed even when the model refuses
  // the clip. The error is raised only after it.
  emit importWillStart(request.track_index);
  const std::uint64_t clip =
      kelto_controller_import_clip(&controller_, static_cast<std::uint64_t>(request.track_index),
                                   key.c_str(), duration, request.start);
  emit importHasStarted(request.track_index);
  UpdateUndoRedoState();
  // UINT64_MAX is the model's answer for no clip. The track index was checked when the import was
  // requested, but tracks may have been removed while the file was being opened.
  if (clip == UINT64_MAX) {
    emit errorMessageOccurred(
        "File Import Failed",
        QString("Failed to import \"%1\": %2").arg(buffer_id, "the target track no longer exists"));
  }
}

// Clears the path from every place that could wait for it: the files still decoding, the oldest
// import request and the project's pending files. A leftover entry would keep an export or the
// project's rebuild waiting.
void ProjectViewModel::HandleImportFailed(const QString& path, const QString& error) {
  const std::string key = path.toStdString();
  decoding_buffer_ids_.erase(key);
  const auto requests = import_requests_.find(key);
  if (requests != import_requests_.end()) {
    requests->second.erase(requests->second.begin());
    if (requests->second.empty()) {
      import_requests_.erase(requests);
    }
  }
  // Not one of the project's files, so the failure is shown at once. Otherwise it is collected for
  // the joint message.
  if (pending_buffer_ids_.erase(key) == 0) {
    emit errorMessageOccurred("File Import Failed",
                              QString("Failed to import \"%1\": %2").arg(path, error));
    return;
  }
  // A file of the project being opened: one window names them all once every file is tried.
  unreadable_audio_.push_back(path);
  // Kept in step with unreadable_audio_: entry i of one list belongs to entry i of the other, and
  // the report relies on equal lengths.
  unreadable_reasons_.push_back(error);
  if (pending_buffer_ids_.empty()) {
    ResetPlaybackSequence();
    ReportUnreadableProjectAudio();
  }
}

// Called whenever the last pending file is settled, so an empty list, meaning every file was read,
// has to pass silently.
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

// The two strings encode three outcomes: an error means failure, a path without an error means
// success, and both empty means cancelled. CancelWaitingExport relies on the last form.
void ProjectViewModel::HandleExportFinished(const QString& reported_path, const QString& error) {
  // An export that could not start reports no path; the message names the one asked for.
  const QString path =
      reported_path.isEmpty() && !error.isEmpty() ? exporting_path_ : reported_path;
  // Cleared only after the fallback above has read it. Together with the next two lines this
  // returns the exporter to idle, where exportAudioFile accepts a new request: progress -1 and
  // nothing requested.
  exporting_path_.clear();
  export_progress_ = -1;
  export_requested_ = false;
  emit exportProgressChanged();
  // Frees the plugin copies made by StartExport. This may happen only now, since the engine holds
  // plain pointers to them while it renders.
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

void ProjectViewModel::importAudioFile(const QUrl& chosen_url, int at_index,
                                       double at_start_in_sec) {
  const QUrl file_url = local_file_url(chosen_url);
  if (IsEngineRecording()) {
    return;
  }
  const QString path = file_url.toLocalFile();
  // A negative index means the selected track. The model may answer with a negative value too, and
  // the test below turns that into a request to choose a track.
  const std::int64_t track_index =
      at_index >= 0 ? at_index : kelto_controller_index_of_selected_track(&controller_);
  if (track_index < 0 || static_cast<std::uint64_t>(track_index) >=
                             kelto_controller_get_number_of_tracks(&controller_)) {
    emit errorMessageOccurred(
        "File Import Failed",
        QString("Failed to import \"%1\": %2").arg(path, "choose a track to import the file to"));
    return;
  }
  // Fixed at the time of the request, so a playhead that moves while the file is being read does
  // not shift the clip. A negative start means the playhead; 0 is a real position.
  const double start = at_start_in_sec >= 0 ? at_start_in_sec : playhead_position_;
  // Recorded before the engine is asked, so its answer finds the request. The key and the path
  // passed below are the same UTF-8 bytes, which lets the returned buffer id match. The reload
  // count marks which project asked.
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
  // Two flags are needed: the first covers the wait before rendering, the second an export that
  // has reported progress. Either one refuses a new request.
  if (export_requested_ || export_progress_ != -1) {
    emit promptMessageOccurred(PromptMessageTypeClass::Warn,
                               waiting_export_ ? "An export is already waiting for audio files."
                                               : "An export is already running.");
    return;
  }
  // A file of a project just opened or imported may still be reading: the renderer would take
  // the missing part for silence. The tick starts the export once it is all in memory.
  export_requested_ = true;
  // Only stores the request. Even with all audio in memory, the start is left to
  // StartExportWhenAudioIsRead, and the prompt below merely explains a wait.
  waiting_export_ =
      ExportRequest{file_url.toLocalFile(), format != "WAV", sample_rate, channel_count};
  if (IsProjectAudioPending()) {
    emit promptMessageOccurred(PromptMessageTypeClass::Info,
                               "Waiting for audio files to be read before exporting...");
  }
}

// Meant to be called repeatedly: it does nothing until a request exists and all audio has been
// read, and StartExport then consumes the request, so it starts once.
void ProjectViewModel::StartExportWhenAudioIsRead() {
  if (!waiting_export_ || IsProjectAudioPending()) {
    return;
  }
  // Recording may have begun during the wait. The export is then given up and reported as
  // cancelled instead of being held until the take ends.
  if (IsEngineRecording()) {
    CancelWaitingExport();
    return;
  }
  StartExport();
}

// Affects only an export that has not started. The request is dropped before the outcome is
// announced, so slots that react to it no longer find one waiting.
void ProjectViewModel::CancelWaitingExport() {
  if (waiting_export_) {
    waiting_export_.reset();
    HandleExportFinished(QString(), QString());  // reported as cancelled
  }
}

// Requires waiting_export_ to hold a request, which StartExportWhenAudioIsRead checks. The request
// is copied before reset destroys it, and its path is kept so a failure without a path can still
// name the file.
void ProjectViewModel::StartExport() {
  const ExportRequest request = *waiting_export_;
  waiting_export_.reset();
  exporting_path_ = request.path;
  // The chapter sequence and the substitution map below are owned by this call and released when
  // it returns, after the engine has been given both.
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
  export_plugin_instances_.clear();
  constexpr int export_block_size = 256;
  // Each loaded plugin gets a second instance prepared with the export's own sample rate and
  // channels, so rendering need not disturb the live one. A plugin without a description, or whose
  // copy cannot be made, is left out of the map.
  for (const auto& [slot_id, live] : loader_.GetLoadedPluginPairs()) {
    const auto description = live->GetPluginDescription();
    if (!description) {
      continue;
    }
    auto copy = description->CreatePluginInstance(loader_, request.sample_rate,
                                                  request.channel_count, export_block_size);
    if (!copy) {
      continue;
    }
    // Gives the copy the live plugin's current state before the engine can run it.
    live->CopyPluginStateTo(*copy);
    // The map pairs raw pointers and owns neither instance. Moving the shared pointer into the
    // member list leaves the copy's address unchanged and keeps it alive after this method
    // returns.
    orvo_plugin_substitution_map_insert(substitutions.get(), live.get(), copy.get());
    export_plugin_instances_.push_back(std::move(copy));
  }
  // The block size has to be the one the copies were prepared with, which is why both places use
  // the same constant.
  orvo_audio_engine_export_to_file(&engine_, request.path.toUtf8().constData(),
                                   request.is_mp3 ? 1 : 0,
                                   static_cast<std::uint16_t>(request.channel_count),
                                   static_cast<std::uint32_t>(request.sample_rate),
                                   export_block_size, chapters.get(), substitutions.get());
}

void ProjectViewModel::CancelExport() {
  // Called on the way out: nobody waits for word of an export that never started.
  if (waiting_export_) {
    waiting_export_.reset();
    export_requested_ = false;
  }
  // Also reached when nothing was waiting, to stop an export already rendering. The progress and
  // the plugin copies are not reset here; that belongs to HandleExportFinished.
  orvo_audio_engine_cancel_export(&engine_);
}

}  // namespace vorrand::vexal
