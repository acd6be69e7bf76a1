// The project view model's state, project files, autosave, reload and version check.

#include "viewmodels/ProjectViewModel.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "halvory/log.h"
#include "shell/AppLocations.h"
#include "shell/OwningCString.h"
#include "viewmodels/TrackStateToEngine.h"

#ifndef HALVORY_BUILD_ID
#define HALVORY_BUILD_ID "0000000"
#endif

namespace vorrand::vexal {

ProjectViewModel::ProjectViewModel(Application& application, KeltoController& controller,
                                   OrvoAudioEngine& engine, AudioPluginScanner& scanner,
                                   AudioPluginLoader& loader)
    : application_(application),
      controller_(controller),
      engine_(engine),
      scanner_(scanner),
      loader_(loader) {
  connect(&application_, &Application::fileOpenEvent, this,
          &ProjectViewModel::receivedFileOpenEvent);
  connect(this, &ProjectViewModel::loadedPluginsChanged, this,
          &PluginSlotDataAdaptor::UpdateFxSlots);
  connect(this, &ProjectViewModel::pluginSwapped, this, &PluginSlotDataAdaptor::UpdateFxSlots);
  connect(this, &ProjectViewModel::updatePluginSlotState, this,
          &PluginSlotDataAdaptor::UpdateFxSlotStates);
  // Undo, redo, a reload or a deleted chapter may take the selected chapter away.
  connect(this, &ProjectViewModel::chaptersDidReload, this,
          &ProjectViewModel::hasSelectedChaptersChanged);
  // The tracks area's view follows the playhead, moves it for seeks and keeps its zoom with the
  // project.
  viewport_.SetPixelsPerSecond(kelto_project_get_pixels_per_second(&controller_));
  viewport_.SetTransport({[this] { return playhead_position_; },
                          [this] { return GetIsPlaying() || IsEngineRecording(); },
                          [this] { return IsEngineRecording(); },
                          [this](double seconds) { SetPlayheadPositionInSeconds(seconds); }});
  connect(this, &ProjectViewModel::playheadPositionInSecondsChanged, &viewport_,
          &TimelineViewport::FollowPlayhead);
  connect(&viewport_, &TimelineViewport::pixelsPerSecondChanged, this, [this] {
    kelto_controller_set_pixels_per_second(&controller_, viewport_.GetPixelsPerSecond());
  });
}

ProjectViewModel::~ProjectViewModel() {
  // The engine no longer runs anything by now (the device stopped, the export was cancelled);
  // editors still open must close before their instances go.
  for (const auto& instance : kept_alive_plugins_) {
    instance->CloseEditor();
  }
}

bool ProjectViewModel::GetIsPlaying() const {
  return orvo_audio_engine_is_playing(&engine_);
}

bool ProjectViewModel::GetIsRecording() const {
  return orvo_audio_engine_is_recording(&engine_);
}

bool ProjectViewModel::IsEngineRecording() const {
  return GetIsRecording();
}

double ProjectViewModel::GetMasterGain() const {
  return kelto_project_get_master_gain(&controller_);
}

bool ProjectViewModel::GetCanPaste() const {
  return kelto_controller_can_paste(&controller_);
}

bool ProjectViewModel::GetHasSelectedClips() const {
  return kelto_controller_has_selected_clips(&controller_);
}

bool ProjectViewModel::GetHasSelectedChapters() const {
  return kelto_controller_has_selected_chapters(&controller_);
}

void ProjectViewModel::SetInputLatencyInSamples(int samples) {
  // The device may announce itself on its own thread; the property lives on the UI thread.
  QMetaObject::invokeMethod(
      this,
      [this, samples] {
        if (input_latency_ != samples) {
          input_latency_ = samples;
          emit inputLatencyInSamplesChanged();
        }
      },
      Qt::QueuedConnection);
}

void ProjectViewModel::SetOutputLatencyInSamples(int samples) {
  QMetaObject::invokeMethod(
      this,
      [this, samples] {
        if (output_latency_ != samples) {
          output_latency_ = samples;
          emit outputLatencyInSamplesChanged();
        }
      },
      Qt::QueuedConnection);
}

QString ProjectViewModel::getAppBuild() const {
  return QStringLiteral(HALVORY_BUILD_ID);
}

QString ProjectViewModel::getCopyright() const {
  return QStringLiteral("Copyright © 2026 The Halvory developers. All rights reserved.");
}

void ProjectViewModel::showOpenSourceLicenses() {
  QDesktopServices::openUrl(QUrl::fromLocalFile(open_source_licenses_file()));
}

QString ProjectViewModel::getRecordingDirectory() {
  const QString directory = recording_directory();
  if (!directory.isEmpty()) {
    QDir().mkpath(directory);
  }
  return directory;
}

void ProjectViewModel::revealDir(const QString& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool ProjectViewModel::openUrlInBrowser(const QString& url_string) {
  return QDesktopServices::openUrl(QUrl(url_string));
}

void ProjectViewModel::SetProjectLoadPath(const QUrl& url) {
  if (url != project_load_path_) {
    emit projectFilePathUpdated(url.toLocalFile());
  }
  project_load_path_ = url;
  emit projectLoadPathChanged();
}

void ProjectViewModel::WillChangeProject() {
  emit chaptersWillReload();
  emit tracksWillReload();
  emit clipsWillReload({});
}

void ProjectViewModel::DidChangeProject() {
  emit chaptersDidReload();
  emit tracksDidReload();
  emit clipsDidReload({});
}

void ProjectViewModel::ReloadProject(const std::function<void()>& action) {
  // An export still waiting was asked for with the project that is going away.
  CancelWaitingExport();
  end_of_content_ = 0;
  unloadAllPlugins();
  orvo_audio_engine_reset(&engine_);
  // Buffers and imports asked for under the previous project are no longer awaited.
  pending_buffer_ids_.clear();
  decoding_buffer_ids_.clear();
  unreadable_audio_.clear();
  unreadable_reasons_.clear();
  ++reload_count_;
  WillChangeProject();
  action();
  MountProjectPlugins();
  DidChangeProject();
  viewport_.SetContentEnd(end_of_content_);
  viewport_.SetPixelsPerSecond(kelto_project_get_pixels_per_second(&controller_));
  LoadProjectAudio();
  UpdateUndoRedoState();
  UpdateCopyPasteState();
  PushPlayheadAndMasterGain();
  PushTrackStateToEngine();
}

void ProjectViewModel::MountProjectPlugins() {
  const std::unique_ptr<KeltoPluginSlotList, decltype(&kelto_plugin_slot_list_release)> slot_list(
      kelto_controller_create_plugin_slot_list(&controller_), &kelto_plugin_slot_list_release);
  const std::uint64_t count = kelto_plugin_slot_list_get_size(slot_list.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t slot_id = kelto_plugin_slot_list_get_slot_id_at_index(slot_list.get(), i);
    const QString id = q_string_from_owning_c_string(
        kelto_controller_copy_plugin_description_id(&controller_, slot_id), kelto_c_string_release);
    const auto description = scanner_.GetPluginDescriptionById(id.toStdString());
    if (!description) {
      halvory::log_line("[WARN] plugin not available, its slot stays empty: " + id.toStdString());
      continue;
    }
    const auto instance = CreateInstance(description);
    const std::int64_t state_size = kelto_controller_get_plugin_state_size(&controller_, slot_id);
    if (!instance || state_size < 0) {
      continue;
    }
    std::vector<std::uint8_t> state(static_cast<std::size_t>(state_size), 0);
    if (!kelto_controller_copy_plugin_state(&controller_, slot_id, state.size(), state.data())) {
      continue;
    }
    instance->SetPluginState(state);
    // Restoring the saved state is not an edit of the project.
    instance->ResetPluginStateChangeFlag();
    const std::int64_t track_id = kelto_plugin_slot_list_get_track_id_at_index(slot_list.get(), i);
    std::int64_t channel = -1;
    if (track_id >= 0) {
      channel = kelto_controller_index_of_track(&controller_, static_cast<std::uint64_t>(track_id));
      if (channel < 0) {
        continue;
      }
    }
    const std::uint64_t slot = kelto_plugin_slot_list_get_slot_index_at_index(slot_list.get(), i);
    orvo_audio_engine_mount_plugin_at_slot(&engine_, channel, slot, instance.get());
    if (orvo_audio_engine_is_plugin_mounted(&engine_, instance.get())) {
      KeepMountedPluginAlive(instance);  // a row past the engine's strips mounts nothing
    }
    orvo_audio_engine_bypass_plugin_at_slot(
        &engine_, channel, slot, kelto_controller_get_is_plugin_bypassed(&controller_, slot_id));
    loader_.LoadPlugin(slot_id, instance);
    emit loadedPluginsChanged();
  }
  UpdateFxSlots();
}

void ProjectViewModel::LoadProjectAudio() {
  const std::unique_ptr<KeltoAudioBufferList, decltype(&kelto_audio_buffer_list_destroy)> buffers(
      kelto_controller_copy_audio_buffers_in_use(&controller_), &kelto_audio_buffer_list_destroy);
  const std::uint64_t count = kelto_audio_buffer_list_get_size(buffers.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const QString path = q_string_from_owning_c_string(
        kelto_audio_buffer_list_copy_at_index(buffers.get(), i), kelto_c_string_release);
    const QByteArray utf8 = path.toUtf8();
    orvo_audio_engine_create_buffer_from_file(&engine_, utf8.constData());
    pending_buffer_ids_.insert(utf8.toStdString());
    decoding_buffer_ids_.insert(utf8.toStdString());
  }
}

void ProjectViewModel::PushPlayheadAndMasterGain() {
  if (!IsEngineRecording()) {
    MovePlayheadTo(kelto_project_get_playhead_position_in_seconds(&controller_));
  }
  orvo_audio_engine_set_master_output_gain(&engine_, static_cast<float>(GetMasterGain()));
  emit masterGainChanged();
}

void ProjectViewModel::MovePlayheadTo(double seconds) {
  playhead_position_ = kelto_controller_set_playhead_position_in_seconds(&controller_, seconds);
  orvo_audio_engine_set_playhead_position(&engine_, playhead_position_);
  emit playheadPositionInSecondsChanged();
}

ProjectFileIOStateClass::Value ProjectViewModel::loadProjectFrom(const QUrl& chosen_url) {
  const QUrl file_url = local_file_url(chosen_url);
  const QString path = file_url.toLocalFile();
  // A file that does not open leaves the current project, whose plugins are mounted again from
  // the model: their unsaved settings must be there.
  StorePluginStatesInModel();
  std::uint64_t result = 0;
  ReloadProject([&] {
    result = kelto_controller_load_project_from(&controller_, path.toUtf8().constData());
  });
  if (result == ProjectFileIOStateClass::Success) {
    SetProjectLoadPath(file_url);
  } else {
    emit projectFilePathFailed(path);
  }
  return static_cast<ProjectFileIOStateClass::Value>(result);
}

void ProjectViewModel::resetProject() {
  ReloadProject([this] { kelto_controller_reset_project(&controller_); });
  SetProjectLoadPath(QUrl());
}

void ProjectViewModel::StorePluginStatesInModel() {
  for (const auto& [slot_id, instance] : loader_.GetLoadedPluginPairs()) {
    if (instance->HasPluginStateChanged()) {
      const std::vector<std::uint8_t> state = instance->GetPluginState();
      kelto_controller_set_plugin_state(&controller_, slot_id, state.data(), state.size());
      instance->ResetPluginStateChangeFlag();
    }
  }
}

bool ProjectViewModel::UpdatePluginStateAndSave(const QString& path) {
  StorePluginStatesInModel();
  return kelto_controller_save_project_to(&controller_, path.toUtf8().constData());
}

bool ProjectViewModel::saveProjectTo(const QUrl& chosen_url, bool update_project_load_path) {
  const QUrl file_url = local_file_url(chosen_url);
  const QString path = file_url.toLocalFile();
  if (!UpdatePluginStateAndSave(path)) {
    emit projectFilePathFailed(path);
    emit errorMessageOccurred("Save Project Error",
                              QString("An error occurred when saving project '%1'.").arg(path));
    return false;
  }
  cleanupAutoSave();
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

bool ProjectViewModel::hasUnsavedChanges() {
  for (const auto& instance : loader_.GetLoadedPlugins()) {
    if (instance->HasPluginStateChanged()) {
      return true;
    }
  }
  return kelto_controller_has_project_changed(
      &controller_, project_load_path_.toLocalFile().toUtf8().constData());
}

void ProjectViewModel::KeepEarlierCrashCopy(const QString& autosave_path) {
  const std::string key = autosave_path.toStdString();
  if (autosaves_written_.count(key) != 0) {
    return;
  }
  autosaves_written_.insert(key);
  const QFileInfo earlier(autosave_path);
  if (!earlier.exists()) {
    return;
  }
  // A file this run did not write was left by a run that ended without saving: keep it under a
  // name of its own rather than overwrite the only copy of that work.
  const QString stamp = earlier.lastModified().toString("yyyy-MM-dd hh-mm-ss");
  QString kept = autosave_path;
  kept.insert(kept.size() - QString(".halvory.autosave").size(), " " + stamp);
  QFile::remove(kept);
  if (QFile::rename(autosave_path, kept)) {
    emit promptMessageOccurred(
        PromptMessageTypeClass::Info,
        QString("An autosave from an earlier session was kept at '%1'.").arg(kept));
  }
}

void ProjectViewModel::PerformAutoSave() {
  const QString path = autosave_file_for(project_load_path_.toLocalFile());
  // Once written it follows every change, an undo back to the saved state included.
  if (!hasUnsavedChanges() && !QFileInfo::exists(path)) {
    return;
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  KeepEarlierCrashCopy(path);
  UpdatePluginStateAndSave(path);
}

void ProjectViewModel::startCheckingVersionProcess() {
  kelto_controller_start_check_version_process(
      &controller_, version_settings_file().toUtf8().constData(), app_version, HALVORY_BUILD_ID);
}

void ProjectViewModel::ignoreLatestAppVersion() {
  kelto_controller_ignore_latest_app_version(&controller_,
                                             version_settings_file().toUtf8().constData());
}

void ProjectViewModel::UpdateAppVersionChecking() {
  if (!prompted_app_version_.isEmpty()) {
    return;
  }
  kelto_controller_update(&controller_);
  const QString version = q_string_from_owning_c_string(
      kelto_controller_get_prompt_app_version(&controller_), kelto_c_string_release);
  if (!version.isEmpty() && version != prompted_app_version_) {
    prompted_app_version_ = version;
    emit latestAppVersionPrompt(version, app_version);
  }
}

}  // namespace vorrand::vexal
