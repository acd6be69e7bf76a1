#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "hosting/plugin_host_project.h"
#include "session/ProjectSession.h"
#include "shell/Application.h"
#include "support/AppLocations.h"
#include "viewmodels/ApplicationInfoViewModel.h"
#include "viewmodels/EngineStateViewModel.h"
#include "viewmodels/EpisodeDetailsViewModel.h"
#include "viewmodels/ExportOptionsViewModel.h"
#include "viewmodels/LoudnessViewModel.h"
#include "viewmodels/MasterSlotsViewModel.h"
#include "viewmodels/MissingAudioViewModel.h"
#include "viewmodels/ProjectFileIOState.h"
#include "viewmodels/PromptMessageType.h"
#include "viewmodels/RefreshGate.h"
#include "viewmodels/SilencesViewModel.h"
#include "viewmodels/TimelineSelection.h"
#include "viewmodels/TimelineViewport.h"

namespace vorrand::vexal {

// The project as QML sees it (singleton "Project"): the session's state as properties, its
// change reports and notices as the signals QML binds to, and the user's commands. UI thread.
class ProjectViewModel : public vorrand::vexal::EngineStateViewModel,
                         public PluginHostProject,
                         private SessionObserver {
  Q_OBJECT
  // clang-format off
  Q_PROPERTY(QUrl projectLoadPath READ GetProjectLoadPath NOTIFY projectLoadPathChanged)
  Q_PROPERTY(vorrand::vexal::ApplicationInfoViewModel* application READ GetApplicationInfo CONSTANT)
  Q_PROPERTY(vorrand::vexal::EpisodeDetailsViewModel* episode READ GetEpisode CONSTANT)
  Q_PROPERTY(vorrand::vexal::ExportOptionsViewModel* exportOptions READ GetExportOptions CONSTANT)
  Q_PROPERTY(vorrand::vexal::LoudnessViewModel* loudness READ GetLoudness CONSTANT)
  Q_PROPERTY(vorrand::vexal::MasterSlotsViewModel* masterSlots READ GetMasterSlots CONSTANT)
  Q_PROPERTY(vorrand::vexal::MissingAudioViewModel* missingAudio READ GetMissingAudio CONSTANT)
  Q_PROPERTY(vorrand::vexal::SilencesViewModel* silences READ GetSilences CONSTANT)
  Q_PROPERTY(vorrand::vexal::TimelineViewport* viewport READ GetViewport CONSTANT)
  Q_PROPERTY(vorrand::vexal::TimelineSelection* selection READ GetSelection CONSTANT)
  Q_PROPERTY(double playheadPositionInSeconds READ GetPlayheadPositionInSeconds WRITE SetPlayheadPositionInSeconds NOTIFY playheadPositionInSecondsChanged)
  Q_PROPERTY(bool isPlaying READ GetIsPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(bool isRecording READ GetIsRecording NOTIFY isRecordingChanged)
  Q_PROPERTY(double masterGain READ GetMasterGain NOTIFY masterGainChanged)
  Q_PROPERTY(double exportProgress READ GetExportProgress NOTIFY exportProgressChanged)
  Q_PROPERTY(bool canRedo MEMBER can_redo_ NOTIFY canRedoChanged)
  Q_PROPERTY(bool canUndo MEMBER can_undo_ NOTIFY canUndoChanged)
  Q_PROPERTY(bool canPaste READ GetCanPaste NOTIFY canPasteChanged)
  Q_PROPERTY(bool hasSelectedClips READ GetHasSelectedClips NOTIFY hasSelectedClipsChanged)
  Q_PROPERTY(bool hasSelectedChapters READ GetHasSelectedChapters NOTIFY hasSelectedChaptersChanged)
  Q_PROPERTY(bool isPluginScanInProgress MEMBER plugin_scan_in_progress_ NOTIFY isPluginScanInProgressChanged)
  // clang-format on

 public:
  ProjectViewModel(Application& application, ProjectSession& session);
  ~ProjectViewModel() override;

  ProjectSession& session() { return session_; }
  // Applies an edit; the change reaches QML and the list models through the signals below.
  ProjectChange Apply(const ProjectEdit& edit) { return session_.Apply(edit); }
  OrvoAudioEngine& GetAudioEngine() { return session_.engine(); }
  KeltoController* GetModel() override { return &session_.model(); }
  AudioPluginLoader& GetPluginLoader() override { return session_.loader(); }
  const AudioPluginScanner& GetPluginScanner() override { return session_.scanner(); }

  QUrl GetProjectLoadPath() const { return project_load_path_; }
  ApplicationInfoViewModel* GetApplicationInfo() { return &application_info_; }
  EpisodeDetailsViewModel* GetEpisode() { return &episode_; }
  ExportOptionsViewModel* GetExportOptions() { return &export_options_; }
  LoudnessViewModel* GetLoudness() { return &loudness_; }
  SilencesViewModel* GetSilences() { return &silences_; }
  MasterSlotsViewModel* GetMasterSlots() { return &master_slots_; }
  MissingAudioViewModel* GetMissingAudio() { return &missing_audio_; }
  // The tracks area's zoom and scroll.
  TimelineViewport* GetViewport() { return &viewport_; }
  // The marquee and the region on the timeline.
  TimelineSelection* GetSelection() { return &selection_; }
  double GetPlayheadPositionInSeconds() const { return playhead_position_; }
  bool GetIsPlaying() const { return session_.IsPlaying(); }
  bool GetIsRecording() const { return session_.IsRecording(); }
  double GetMasterGain() const { return kelto_project_get_master_gain(&session_.model()); }
  double GetExportProgress() const { return session_.ExportProgress(); }
  bool GetCanPaste() const { return kelto_controller_can_paste(&session_.model()); }
  bool GetHasSelectedClips() const {
    return kelto_controller_has_selected_clips(&session_.model());
  }
  bool GetHasSelectedChapters() const {
    return kelto_controller_has_selected_chapters(&session_.model());
  }

  void SetPlayheadPositionInSeconds(double position);

  // Project files.
  // Whether the project was written; the caller's pending close, open or new depends on it.
  Q_INVOKABLE bool saveProjectTo(const QUrl& file_url, bool update_project_load_path);
  Q_INVOKABLE vorrand::vexal::ProjectFileIOStateClass::Value loadProjectFrom(const QUrl& file_url);
  Q_INVOKABLE void resetProject();
  Q_INVOKABLE void cleanupAutoSave();
  // What the autosave of a project (the untitled one for an empty URL) offers to recover.
  LeftAutosave FindLeftAutosave(const QUrl& project) const;
  // Opens the autosave's work as `project` (untitled for an empty URL), unsaved.
  ProjectFileIOStateClass::Value recoverProject(const QUrl& project);
  Q_INVOKABLE bool hasUnsavedChanges();
  Q_INVOKABLE void startCheckingVersionProcess();
  Q_INVOKABLE void ignoreLatestAppVersion();
  // The autosave timer's call; it does nothing while paused (a recovery question is open).
  void PerformAutoSave();
  void PauseAutoSave(bool paused) { autosave_paused_ = paused; }

  // Editing, clipboard and undo.
  Q_INVOKABLE void deleteAllSelectedClips() { Apply(edit::DeleteSelectedClips{}); }
  Q_INVOKABLE void deselectAllClips() { Apply(edit::DeselectAllClips{}); }
  Q_INVOKABLE void copySelectedClips() { Apply(edit::CopySelectedClips{}); }
  Q_INVOKABLE void cutSelectedClips() { Apply(edit::CutSelectedClips{}); }
  Q_INVOKABLE void pasteSelectedClips();
  Q_INVOKABLE void requestMoveSelectedClips(double offset_in_sec, int offset_in_index,
                                            bool released);
  // Clips → "Select All": every clip of every track.
  Q_INVOKABLE void allClipsSelected() { Apply(edit::SelectAllClips{}); }
  // Splits the clips holding the playhead (only the selected ones when `should_selected`).
  Q_INVOKABLE void selectedClipsCutAtPlayhead(bool should_selected) {
    Apply(edit::SplitClipsAt{playhead_position_, should_selected});
  }
  Q_INVOKABLE void deleteSelectedChapter() { Apply(edit::DeleteSelectedChapters{}); }
  // Resets the fade-in (or fade-out) of every selected clip.
  Q_INVOKABLE void resetFadeOfSelectedClips(bool fade_in);
  Q_INVOKABLE void undo() { Apply(edit::Undo{}); }
  Q_INVOKABLE void redo() { Apply(edit::Redo{}); }

  // Transport, recording, import and export.
  // The header's play and record buttons, Space and Ctrl+R: playback and recording together.
  Q_INVOKABLE void togglePlayback() {
    session_.TogglePlayback();
    FollowActivity(true);
  }
  Q_INVOKABLE void toggleRecording() {
    session_.ToggleRecording(recording_directory().toStdString());
    FollowActivity(true);
  }
  Q_INVOKABLE void startPlayback() {
    session_.StartPlayback();
    FollowActivity(true);
  }
  Q_INVOKABLE void stopPlayback() { session_.StopPlayback(); }
  Q_INVOKABLE void startRecording();
  Q_INVOKABLE void stopRecording() { session_.StopRecording(); }
  Q_INVOKABLE void setMasterGain(double gain) { Apply(edit::SetMasterGain{gain}); }
  Q_INVOKABLE void importAudioFile(const QUrl& file_url, int at_index, double at_start_in_sec);
  Q_INVOKABLE void exportAudioFile(const QUrl& file_url, const QString& format, int sample_rate,
                                   int channel_count);
  // The 8 ms tick.
  void Update();
  // How often a second the tick refreshes the playhead and the meters; 0 for on every tick.
  void SetRefreshRate(double rate);
  // The tick's period: 8 ms while something is under way, one refresh's when the project is
  // still, so that an idle program wakes no more often than it would redraw.
  int TickInterval() const { return tick_interval_; }
  static constexpr int busy_tick_interval = 8;

  // Plugin slots and the scan. A track index of -1 is the master.
  Q_INVOKABLE void loadPlugin(const QString& plugin_id, int track_index, int fx_slot_index) {
    session_.LoadPlugin(plugin_id.toStdString(), track_index, fx_slot_index);
  }
  Q_INVOKABLE void showPluginEditor(int track_index, int fx_slot_index) {
    session_.ShowPluginEditor(track_index, fx_slot_index, true);
  }
  Q_INVOKABLE void hidePluginEditor(int track_index, int fx_slot_index) {
    session_.ShowPluginEditor(track_index, fx_slot_index, false);
  }
  Q_INVOKABLE void bypassPlugin(int track_index, int fx_slot_index, bool bypass) {
    session_.BypassPlugin(track_index, fx_slot_index, bypass);
  }
  Q_INVOKABLE void swapPlugins(int lhs_track_index, int lhs_fx_slot_index, int rhs_track_index,
                               int rhs_fx_slot_index) {
    session_.SwapPlugins(lhs_track_index, lhs_fx_slot_index, rhs_track_index, rhs_fx_slot_index);
  }
  Q_INVOKABLE void unloadPlugin(int track_index, int fx_slot_index) {
    session_.UnloadPlugin(track_index, fx_slot_index);
  }
  Q_INVOKABLE void unloadAllPlugins() { session_.UnloadAllPlugins(); }
  Q_INVOKABLE int getMasterTrackId() const { return -1; }
  Q_INVOKABLE int getMasterTrackIndex() const { return -1; }
  Q_INVOKABLE void scanPlugins();
  Q_INVOKABLE void cancelPluginScan() { session_.CancelPluginScan(); }

 signals:
  void projectLoadPathChanged();
  void projectFilePathUpdated(QString project_file_path);
  void projectFilePathFailed(QString project_file_path);
  void receivedFileOpenEvent(QUrl project_file_path);
  // The window is shown: with the project named at start-up, or an empty URL for none.
  void startedWith(QUrl project_file_path);
  void errorMessageOccurred(QString title, QString message);
  void promptMessageOccurred(vorrand::vexal::PromptMessageTypeClass::Value type, QString message);
  void latestAppVersionPrompt(QString new_version, QString current_version);

  // Every change of the project, before (with what it may touch) and after (with what it did).
  void projectWillChange(const vorrand::vexal::ProjectChange& scope);
  void projectDidChange(const vorrand::vexal::ProjectChange& change);
  // Before a change that may remove or move clips, for the region to let go of them.
  void clipsWillReload();

  void playheadPositionInSecondsChanged();
  void isPlayingChanged();
  void isRecordingChanged();
  void masterGainChanged();
  void exportProgressChanged();
  void canRedoChanged();
  void canUndoChanged();
  void canPasteChanged();
  void hasSelectedClipsChanged();
  void hasSelectedChaptersChanged();
  void isPluginScanInProgressChanged();
  // The tick's owner sets its timer to the new period.
  void tickIntervalChanged(int milliseconds);

  // Message bus between parts of the interface; QML emits most of these.
  void deselectChapter();
  void selectedClipsMoved(double offset_in_pixels, int offset_in_index, bool released);
  void indicatorLinePositionUpdated(double position_in_pixels, bool released);

  // The engine's notifications.
  void audioBufferUpdated(QString buffer_id);
  void masterCacheUpdated();
  void trackOutputChannelsLevelChanged();

  // Plugins.
  void loadedPluginsChanged();
  void updatePluginSlotState();
  void pluginScanFinished();
  // An export ended: `path` is empty when it was cancelled, `error` empty when it succeeded.
  void exportFinished(QString path, QString error);

 private:
  void WillChange(const ProjectChange& scope) override;
  void DidChange(const ProjectChange& change) override;
  void Notice(const SessionNotice& notice) override;
  void SetProjectLoadPath(const QUrl& url);
  void UpdateUndoRedoState();
  void UpdatePlayhead(bool refresh);
  // Sets the tick's period for what the session is doing; `woken` for a command that starts
  // something, which the next tick follows at once.
  void FollowActivity(bool woken = false);

  ProjectSession& session_;

  ApplicationInfoViewModel application_info_{session_, this};
  EpisodeDetailsViewModel episode_{session_, *this};
  ExportOptionsViewModel export_options_{session_, this};
  LoudnessViewModel loudness_{session_, this};
  MasterSlotsViewModel master_slots_;
  MissingAudioViewModel missing_audio_{session_, this};
  SilencesViewModel silences_{session_, this};
  TimelineViewport viewport_{this};
  TimelineSelection selection_{session_, viewport_, this};
  RefreshGate refresh_;
  int idle_tick_interval_ = busy_tick_interval;
  int tick_interval_ = busy_tick_interval;
  QUrl project_load_path_;
  double playhead_position_ = 0;
  bool can_redo_ = false;
  bool can_undo_ = false;
  bool plugin_scan_in_progress_ = false;
  bool autosave_paused_ = false;
  // The master's waveform grew since the last refresh.
  bool master_cache_changed_ = false;
};

}  // namespace vorrand::vexal
