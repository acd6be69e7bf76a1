// The project view model's commands that take more than one call: files, transport, imports,
// exports and the plugin scan, with the desktop's paths and messages.

#include <QFile>

#include "hosting/plugin_catalogue_files.h"
#include "support/AppLocations.h"
#include "viewmodels/ClipViewModel.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

namespace {

// Each command here turns the chosen URL into a local path, hands the work to the session and
// reports the outcome through signals or a return value. The load path is the state they share:
// the autosave's file name and the check for unsaved changes both derive from it, so opening,
// saving and recovering change it only after the session has succeeded. Importing, exporting and
// recording start in the session and then call FollowActivity.
std::string path_of(const QUrl& chosen_url) {
  return local_file_url(chosen_url).toLocalFile().toStdString();
}

}  // namespace

// The first signal goes out only for a different URL, and before the member changes;
// projectLoadPathChanged follows every call, so saving again to the same file still notifies. An
// empty URL, as from resetProject, sends an empty text.
void ProjectViewModel::SetProjectLoadPath(const QUrl& url) {
  if (url != project_load_path_) {
    emit projectFilePathUpdated(url.toLocalFile());
  }
  project_load_path_ = url;
  emit projectLoadPathChanged();
}

// On failure the load path stays as it was, and the signal names the file that could not be
// opened.
ProjectFileIOStateClass::Value ProjectViewModel::loadProjectFrom(const QUrl& chosen_url) {
  const QUrl file_url = local_file_url(chosen_url);
  const std::uint64_t result = session_.Open(file_url.toLocalFile().toStdString());
  if (result == ProjectFileIOStateClass::Success) {
    SetProjectLoadPath(file_url);
  } else {
    emit projectFilePathFailed(file_url.toLocalFile());
  }
  return static_cast<ProjectFileIOStateClass::Value>(result);
}

void ProjectViewModel::resetProject() {
  session_.New();
  SetProjectLoadPath(QUrl());
}

bool ProjectViewModel::saveProjectTo(const QUrl& chosen_url, bool update_project_load_path) {
  const QUrl file_url = local_file_url(chosen_url);
  const QString path = file_url.toLocalFile();
  if (!session_.Save(path.toStdString())) {
    emit projectFilePathFailed(path);
    emit errorMessageOccurred("Save Project Error",
                              QString("An error occurred when saving project '%1'.").arg(path));
    return false;
  }
  // This must come before the load path changes, because the autosave's name is derived from that
  // path. When a project opened from A is saved as B, the autosave of A is removed; after the
  // change, the name would follow from B and A's would remain.
  cleanupAutoSave();
  // When false, the file is written but the project keeps its earlier path.
  if (update_project_load_path) {
    SetProjectLoadPath(file_url);
  }
  emit promptMessageOccurred(PromptMessageTypeClass::TransientInfo,
                             QString("Project saved to '%1'.").arg(path));
  return true;
}

void ProjectViewModel::cleanupAutoSave() {
  QFile::remove(autosave_file_for(project_load_path_.toLocalFile()));
}

// Depends only on the path passed in, not on the load path, so it can be asked about a project
// that is not open.
LeftAutosave ProjectViewModel::FindLeftAutosave(const QUrl& project) const {
  const QString path = local_file_url(project).toLocalFile();
  return ProjectSession::FindLeftAutosave(path.toStdString(),
                                          autosave_file_for(path).toStdString());
}

// The content comes from the autosave, but the load path becomes the project's own file, so later
// commands work with that file. Failure emits no signal here: the caller has only the returned
// value.
ProjectFileIOStateClass::Value ProjectViewModel::recoverProject(const QUrl& project) {
  const QUrl file_url = local_file_url(project);
  const QString autosave = autosave_file_for(file_url.toLocalFile());
  const std::uint64_t result = session_.Recover(autosave.toStdString());
  if (result == ProjectFileIOStateClass::Success) {
    SetProjectLoadPath(file_url);
  }
  return static_cast<ProjectFileIOStateClass::Value>(result);
}

bool ProjectViewModel::hasUnsavedChanges() {
  return session_.HasUnsavedChanges(project_load_path_.toLocalFile().toStdString());
}

void ProjectViewModel::PerformAutoSave() {
  if (autosave_paused_) {
    return;
  }
  const QString project = project_load_path_.toLocalFile();
  const auto kept =
      session_.AutoSave(project.toStdString(), autosave_file_for(project).toStdString());
  // A value means that an older autosave was set aside, and holds its path. Info rather than
  // TransientInfo keeps that path readable in the footer until another message replaces it.
  if (kept) {
    emit promptMessageOccurred(PromptMessageTypeClass::Info,
                               QString("An autosave from an earlier session was kept at '%1'.")
                                   .arg(QString::fromStdString(*kept)));
  }
}

void ProjectViewModel::startCheckingVersionProcess() {
  session_.StartVersionCheck(version_settings_file().toStdString(),
                             ApplicationInfoViewModel::app_version,
                             ApplicationInfoViewModel::app_build);
}

void ProjectViewModel::ignoreLatestAppVersion() {
  session_.IgnoreLatestVersion(version_settings_file().toStdString());
}

// Ignored while recording. The position is read back from the session after the move, so the
// property shows what the session holds rather than what was asked for.
void ProjectViewModel::SetPlayheadPositionInSeconds(double position) {
  if (!GetIsRecording()) {
    session_.MovePlayheadTo(position);
    playhead_position_ = session_.Playhead();
    emit playheadPositionInSecondsChanged();
  }
}

void ProjectViewModel::startRecording() {
  session_.StartRecording(recording_directory().toStdString());
  FollowActivity(true);
}

void ProjectViewModel::pasteSelectedClips() {
  const ProjectChange change = Apply(edit::Paste{playhead_position_});
  // With the playhead at 10 s, pasting 4 s moves it to 14 s, where the next paste begins. A paste
  // that adds no length leaves it in place, as does one made during playback or recording.
  if (!GetIsPlaying() && !GetIsRecording() && change.length > 0) {
    // Repeated pastes append one after another.
    SetPlayheadPositionInSeconds(playhead_position_ + change.length);
  }
}

// Edits no clip itself: it limits the wanted offsets through the model and signals what is
// allowed, so that the view can show the drag.
void ProjectViewModel::requestMoveSelectedClips(double offset_in_sec, int offset_in_index,
                                                bool released) {
  if (GetIsRecording()) {
    return;
  }
  // The offsets passed with a release are ignored; zeros and true tell the listeners that the drag
  // is over.
  if (released) {
    emit selectedClipsMoved(0.0, 0, true);
    return;
  }
  KeltoController& model = session_.model();
  const double allowed_time = kelto_controller_shift_clip_offset_in_time(&model, offset_in_sec);
  const auto allowed_index =
      static_cast<int>(kelto_controller_shift_clip_offset_in_index(&model, offset_in_index));
  emit selectedClipsMoved(allowed_time, allowed_index, false);
}

void ProjectViewModel::resetFadeOfSelectedClips(bool fade_in) {
  Apply(edit::SetFadeOfSelectedClips{fade_in, ClipViewModel::default_fade_duration});
}

void ProjectViewModel::importAudioFile(const QUrl& chosen_url, int at_index,
                                       double at_start_in_sec) {
  session_.Import(path_of(chosen_url), at_index, at_start_in_sec);
  FollowActivity();
}

void ProjectViewModel::exportAudioFile(const QUrl& chosen_url, const QString& format,
                                       int sample_rate, int channel_count) {
  // Only the exact text "WAV" makes the second argument false; any other text, "wav" included,
  // makes it true.
  session_.Export(export_options_.Request(path_of(chosen_url), format != "WAV", sample_rate,
                                          channel_count, loudness_.Target()));
  FollowActivity();
}

void ProjectViewModel::scanPlugins() {
  const bool started = session_.ScanPlugins(
      {plugin_scanner_executable_file_url().toLocalFile().toStdString(),
       plugin_list_persistence_file_url().toLocalFile().toStdString(),
       plugin_blacklist_persistence_file_url().toLocalFile().toStdString(), plugin_scan_folders()});
  // The flag is raised and signalled once per scan: a refused start or a repeated call while it is
  // set emits nothing.
  if (started && !plugin_scan_in_progress_) {
    plugin_scan_in_progress_ = true;
    emit isPluginScanInProgressChanged();
  }
}

}  // namespace vorrand::vexal
