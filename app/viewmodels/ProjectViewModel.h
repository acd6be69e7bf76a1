#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hosting/abstract_plugin_instance.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/audio_plugin_scanner.h"
#include "hosting/plugin_host_project.h"
#include "hosting/plugin_slot_data_adaptor.h"
#include "kelto.h"
#include "orvo.h"
#include "shell/Application.h"
#include "viewmodels/ProjectFileIOState.h"
#include "viewmodels/PromptMessageType.h"
#include "viewmodels/SelectionStyle.h"
#include "viewmodels/TimelineViewport.h"

namespace vorrand::vexal {

// The one object through which QML reaches the project model and the audio engine (singleton
// "Project"). It keeps three parties in step: the model, the engine and the live plugin
// instances; owns the user's project files; and drives everything from the 8 ms tick. It is
// also the master's effect-slot adaptor. UI thread only, except the two latency setters, which
// the audio device may call from its own thread.
class ProjectViewModel : public vorrand::vexal::PluginSlotDataAdaptor, public PluginHostProject {
  Q_OBJECT
  // clang-format off
  Q_PROPERTY(QUrl projectLoadPath READ GetProjectLoadPath NOTIFY projectLoadPathChanged)
  Q_PROPERTY(int samplesPerSecond MEMBER samples_per_second_ NOTIFY samplesPerSecondChanged)
  Q_PROPERTY(int bufferSize MEMBER buffer_size_ NOTIFY bufferSizeChanged)
  Q_PROPERTY(int inputLatencyInSamples MEMBER input_latency_ NOTIFY inputLatencyInSamplesChanged)
  Q_PROPERTY(int outputLatencyInSamples MEMBER output_latency_ NOTIFY outputLatencyInSamplesChanged)
  Q_PROPERTY(double playheadPositionInSeconds READ GetPlayheadPositionInSeconds WRITE SetPlayheadPositionInSeconds NOTIFY playheadPositionInSecondsChanged)
  Q_PROPERTY(bool isPlaying READ GetIsPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(bool isRecording READ GetIsRecording NOTIFY isRecordingChanged)
  Q_PROPERTY(double masterGain READ GetMasterGain NOTIFY masterGainChanged)
  Q_PROPERTY(int inputChannelCount MEMBER input_channel_count_ NOTIFY inputChannelCountChanged)
  Q_PROPERTY(float inputLevelLeftPeak MEMBER input_left_peak_ NOTIFY inputLevelLeftPeakChanged)
  Q_PROPERTY(float inputLevelRightPeak MEMBER input_right_peak_ NOTIFY inputLevelRightPeakChanged)
  Q_PROPERTY(float inputLevelLeftAvg MEMBER input_left_avg_ NOTIFY inputLevelLeftAvgChanged)
  Q_PROPERTY(float inputLevelRightAvg MEMBER input_right_avg_ NOTIFY inputLevelRightAvgChanged)
  Q_PROPERTY(int masterOutputChannelCount MEMBER master_output_channel_count_ NOTIFY masterOutputChannelCountChanged)
  Q_PROPERTY(float masterOutputLevelLeftPeak MEMBER master_left_peak_ NOTIFY masterOutputLevelLeftPeakChanged)
  Q_PROPERTY(float masterOutputLevelRightPeak MEMBER master_right_peak_ NOTIFY masterOutputLevelRightPeakChanged)
  Q_PROPERTY(float masterOutputLevelLeftAvg MEMBER master_left_avg_ NOTIFY masterOutputLevelLeftAvgChanged)
  Q_PROPERTY(float masterOutputLevelRightAvg MEMBER master_right_avg_ NOTIFY masterOutputLevelRightAvgChanged)
  Q_PROPERTY(vorrand::vexal::TimelineViewport* viewport READ GetViewport CONSTANT)
  Q_PROPERTY(double exportProgress MEMBER export_progress_ NOTIFY exportProgressChanged)
  Q_PROPERTY(bool canRedo MEMBER can_redo_ NOTIFY canRedoChanged)
  Q_PROPERTY(bool canUndo MEMBER can_undo_ NOTIFY canUndoChanged)
  Q_PROPERTY(bool canPaste READ GetCanPaste NOTIFY canPasteChanged)
  Q_PROPERTY(bool hasSelectedClips READ GetHasSelectedClips NOTIFY hasSelectedClipsChanged)
  Q_PROPERTY(bool hasSelectedChapters READ GetHasSelectedChapters NOTIFY hasSelectedChaptersChanged)
  Q_PROPERTY(bool selectionRegionOn MEMBER selection_region_on_ NOTIFY selectionRegionOnChanged)
  Q_PROPERTY(bool isPluginScanInProgress MEMBER plugin_scan_in_progress_ NOTIFY isPluginScanInProgressChanged)
  // clang-format on

 public:
  static constexpr const char* app_version = "0.4.0";

  ProjectViewModel(Application& application, KeltoController& controller, OrvoAudioEngine& engine,
                   AudioPluginScanner& scanner, AudioPluginLoader& loader);
  ~ProjectViewModel() override;

  // Accessors for the other view models.
  OrvoAudioEngine& GetAudioEngine() { return engine_; }
  KeltoController* GetModel() override { return &controller_; }
  AudioPluginLoader& GetPluginLoader() override { return loader_; }
  const AudioPluginScanner& GetPluginScanner() override { return scanner_; }

  QUrl GetProjectLoadPath() const { return project_load_path_; }
  double GetPlayheadPositionInSeconds() const { return playhead_position_; }
  bool GetIsPlaying() const;
  bool GetIsRecording() const;
  double GetMasterGain() const;
  // The tracks area's zoom and scroll, which follows the playhead and keeps its zoom in the
  // project.
  TimelineViewport* GetViewport() { return &viewport_; }
  bool GetCanPaste() const;
  bool GetHasSelectedClips() const;
  bool GetHasSelectedChapters() const;

  void SetPlayheadPositionInSeconds(double position);
  // From the audio device's about-to-start callback, on whatever thread it runs.
  void SetInputLatencyInSamples(int samples);
  void SetOutputLatencyInSamples(int samples);

  // Application information and files.
  Q_INVOKABLE QString getAppVersion() const { return app_version; }
  Q_INVOKABLE QString getAppBuild() const;
  Q_INVOKABLE QString getCopyright() const;
  Q_INVOKABLE void showOpenSourceLicenses();
  Q_INVOKABLE QString getRecordingDirectory();
  Q_INVOKABLE void revealDir(const QString& path);
  // Whether the project was written; the caller's pending close, open or new depends on it.
  Q_INVOKABLE bool saveProjectTo(const QUrl& file_url, bool update_project_load_path);
  Q_INVOKABLE vorrand::vexal::ProjectFileIOStateClass::Value loadProjectFrom(const QUrl& file_url);
  Q_INVOKABLE void resetProject();
  Q_INVOKABLE void cleanupAutoSave();
  Q_INVOKABLE bool hasUnsavedChanges();
  Q_INVOKABLE void startCheckingVersionProcess();
  Q_INVOKABLE void ignoreLatestAppVersion();
  Q_INVOKABLE bool openUrlInBrowser(const QString& url_string);
  // The autosave timer's call.
  void PerformAutoSave();

  // Editing, clipboard and undo.
  Q_INVOKABLE void deleteAllSelectedClips();
  Q_INVOKABLE void deselectAllClips();
  Q_INVOKABLE void copySelectedClips();
  Q_INVOKABLE void cutSelectedClips();
  Q_INVOKABLE void pasteSelectedClips();
  Q_INVOKABLE void requestMoveSelectedClips(double offset_in_sec, int offset_in_index,
                                            bool released);
  // Clips → "Select All": every clip of every track.
  Q_INVOKABLE void allClipsSelected();
  // Applies `style` to the clips of the track rows [from_index, to_index] overlapping the times.
  void SelectClips(int from_index, int to_index, double from_sec, double to_sec,
                   SelectionStyleClass::Value style);
  // Splits the clips holding the playhead (only the selected ones when `should_selected`), as
  // one undo step.
  Q_INVOKABLE void selectedClipsCutAtPlayhead(bool should_selected);
  // Edit → Delete for the selected chapter; every chapter list reloads.
  Q_INVOKABLE void deleteSelectedChapter();
  // Resets the fade-in (or fade-out) of every selected clip, as one undo step.
  Q_INVOKABLE void resetFadeOfSelectedClips(bool fade_in);
  Q_INVOKABLE void undo();
  Q_INVOKABLE void redo();
  void UpdateUndoRedoState();
  void UpdateCopyPasteState();

  // Transport, recording, import and export.
  // The header's play and record buttons, Space and Ctrl+R: playback and recording together.
  Q_INVOKABLE void togglePlayback();
  Q_INVOKABLE void toggleRecording();
  Q_INVOKABLE void startPlayback();
  Q_INVOKABLE void stopPlayback();
  Q_INVOKABLE void startRecording();
  Q_INVOKABLE void stopRecording();
  Q_INVOKABLE void setMasterGain(double gain);
  Q_INVOKABLE void importAudioFile(const QUrl& file_url, int at_index, double at_start_in_sec);
  Q_INVOKABLE void exportAudioFile(const QUrl& file_url, const QString& format, int sample_rate,
                                   int channel_count);
  // The 8 ms tick.
  void Update();
  void ResetPlaybackSequence();

  // Plugin slots and the scan. A track index of -1 is the master.
  Q_INVOKABLE void loadPlugin(const QString& plugin_id, int track_index, int fx_slot_index);
  Q_INVOKABLE void showPluginEditor(int track_index, int fx_slot_index);
  Q_INVOKABLE void hidePluginEditor(int track_index, int fx_slot_index);
  Q_INVOKABLE void bypassPlugin(int track_index, int fx_slot_index, bool bypass);
  Q_INVOKABLE void swapPlugins(int lhs_track_index, int lhs_fx_slot_index, int rhs_track_index,
                               int rhs_fx_slot_index);
  Q_INVOKABLE void unloadPlugin(int track_index, int fx_slot_index);
  Q_INVOKABLE void unloadAllPlugins();
  Q_INVOKABLE int getMasterTrackId() const { return -1; }
  Q_INVOKABLE int getMasterTrackIndex() const { return -1; }
  Q_INVOKABLE void scanPlugins();
  Q_INVOKABLE void cancelPluginScan();
  // Sends gains, mute, solo and the slot layout of every track to the engine, keeping alive
  // every instance the layout mounts.
  void PushTrackStateToEngine();
  // Keeps `instance` alive until the engine hands it back; once per instance.
  void KeepMountedPluginAlive(std::shared_ptr<AbstractPluginInstance> instance);
  void DropMountedPlugin(const AbstractPluginInstance* instance);
  std::size_t GetKeptAlivePluginCount() const { return kept_alive_plugins_.size(); }
  // Cancels a running export and drops one waiting for audio; waits for nothing (the engine's
  // release joins its worker).
  void CancelExport();
  // Whether audio files of the open project are still being read (to their end), and those that
  // could not be.
  bool IsProjectAudioPending() const {
    return !pending_buffer_ids_.empty() || !decoding_buffer_ids_.empty();
  }
  const std::vector<QString>& GetUnreadableProjectAudio() const { return unreadable_audio_; }

 signals:
  void projectLoadPathChanged();
  void projectFilePathUpdated(QString project_file_path);
  void projectFilePathFailed(QString project_file_path);
  void receivedFileOpenEvent(QUrl project_file_path);
  void errorMessageOccurred(QString title, QString message);
  void promptMessageOccurred(vorrand::vexal::PromptMessageTypeClass::Value type, QString message);
  void latestAppVersionPrompt(QString new_version, QString current_version);

  void chaptersWillReload();
  void chaptersDidReload();
  void tracksWillReload();
  void tracksDidReload();
  void clipsWillReload(std::vector<int> track_ids);
  void clipsDidReload(std::vector<int> track_ids);
  void clipsUpdated(std::vector<int> clip_ids);

  void samplesPerSecondChanged();
  void bufferSizeChanged();
  void inputLatencyInSamplesChanged();
  void outputLatencyInSamplesChanged();
  void playheadPositionInSecondsChanged();
  void isPlayingChanged();
  void isRecordingChanged();
  void masterGainChanged();
  void inputChannelCountChanged();
  void inputLevelLeftPeakChanged();
  void inputLevelRightPeakChanged();
  void inputLevelLeftAvgChanged();
  void inputLevelRightAvgChanged();
  void masterOutputChannelCountChanged();
  void masterOutputLevelLeftPeakChanged();
  void masterOutputLevelRightPeakChanged();
  void masterOutputLevelLeftAvgChanged();
  void masterOutputLevelRightAvgChanged();
  void exportProgressChanged();
  void canRedoChanged();
  void canUndoChanged();
  void canPasteChanged();
  void hasSelectedClipsChanged();
  // The chapter list emits it when it selects or deselects; a chapter reload emits it too.
  void hasSelectedChaptersChanged();
  void selectionRegionOnChanged();
  void isPluginScanInProgressChanged();

  // Message bus between parts of the interface; QML emits most of these.
  void deselectChapter();
  void marqueeChanged(int start_index, int end_index, double start_time, double end_time,
                      vorrand::vexal::SelectionStyleClass::Value selection_style);
  void selectedClipsMoved(double offset_in_pixels, int offset_in_index, bool released);
  void selectionRegionCopied();
  void selectionRegionCut();
  void selectionRegionDeleted();
  void indicatorLinePositionUpdated(double position_in_pixels, bool released);

  // Transport, recording and import notifications.
  void recordingWillStart();
  void recordingDidStart();
  void recordingWillStop();
  void recordingDidStop();
  void importWillStart(int index);
  void importHasStarted(int index);
  void audioBufferUpdated(QString buffer_id);
  void masterCacheUpdated();
  void trackOutputChannelsLevelChanged();

  // Plugins.
  void loadedPluginsChanged();
  void pluginSwapped();
  void updatePluginSlotState();
  void pluginScanFinished();
  // An export ended: `path` is empty when it was cancelled, `error` empty when it succeeded.
  void exportFinished(QString path, QString error);

 protected:
  PluginHostProject& GetProject() override { return *this; }
  std::int64_t GetTrackIdForPluginSlot() override { return -1; }

 private:
  // Files and reload.
  void SetProjectLoadPath(const QUrl& url);
  void ReloadProject(const std::function<void()>& action);
  void WillChangeProject();
  void DidChangeProject();
  void MountProjectPlugins();
  void LoadProjectAudio();
  void PushPlayheadAndMasterGain();
  void StepThroughHistory(void (*step)(KeltoController*));
  void StorePluginStatesInModel();
  bool UpdatePluginStateAndSave(const QString& path);
  void KeepEarlierCrashCopy(const QString& autosave_path);

  // The tick's steps.
  void UpdateAudioEngine();
  void HandleEngineUpdate(const OrvoAudioEngineUpdate& update);
  void HandleBufferCreated(const QString& buffer_id, double duration);
  void HandleImportFailed(const QString& path, const QString& error);
  // One message naming every audio file of the opened project that could not be loaded.
  void ReportUnreadableProjectAudio();
  void HandleExportFinished(const QString& path, const QString& error);
  void UpdateProjectStateWithAudioEngineState();
  void PushEngineStateAfterDeviceChange();
  void UpdateSamplesPerSecond();
  void UpdatePlayheadPosition();
  void UpdateInputChannel();
  void UpdateMasterOutputChannel();
  void UpdateRecordingSession();
  void GrowRecordingClip();
  void ResetPlaybackSequenceIfNeeded();
  void UpdateAppVersionChecking();
  void UpdatePluginScanner();
  void StartExportWhenAudioIsRead();
  void StartExport();
  // Ends an export that still waits for audio as cancelled; nothing when none waits.
  void CancelWaitingExport();
  void MovePlayheadTo(double seconds);

  // Plugins.
  struct Channel {
    bool valid = false;
    std::int64_t index = -1;     // engine channel: a track row, or -1 for the master
    std::int64_t track_id = -1;  // model owner: a track id, or -1 for the master
  };
  Channel ChannelOfTrackIndex(int track_index) const;
  std::int64_t SlotIdAt(const Channel& channel, int fx_slot_index) const;
  std::shared_ptr<AbstractPluginInstance> CreateInstance(
      const std::shared_ptr<AbstractPluginDescription>& description) const;
  double PreparedSampleRate() const;
  int PreparedBlockSize() const;
  int PreparedChannelCount() const;
  void SyncBypassFlag(const Channel& channel, int fx_slot_index, std::int64_t slot_id);

  bool IsEngineRecording() const;

  Application& application_;
  KeltoController& controller_;
  OrvoAudioEngine& engine_;
  AudioPluginScanner& scanner_;
  AudioPluginLoader& loader_;

  QUrl project_load_path_;
  int samples_per_second_ = 0;
  int buffer_size_ = 0;
  int input_latency_ = 0;
  int output_latency_ = 0;
  double playhead_position_ = 0;
  int input_channel_count_ = 0;
  float input_left_peak_ = 0;
  float input_right_peak_ = 0;
  float input_left_avg_ = 0;
  float input_right_avg_ = 0;
  int master_output_channel_count_ = 0;
  float master_left_peak_ = 0;
  float master_right_peak_ = 0;
  float master_left_avg_ = 0;
  float master_right_avg_ = 0;
  double export_progress_ = -1;
  bool export_requested_ = false;
  // An export asked for while the project's audio is still being read; the tick starts it once
  // every file is in memory, so that the file holds all of it.
  struct ExportRequest {
    QString path;
    bool is_mp3 = true;
    int sample_rate = 0;
    int channel_count = 0;
  };
  std::optional<ExportRequest> waiting_export_;
  QString exporting_path_;  // the file the running export writes
  std::vector<std::unique_ptr<AbstractPluginInstance>> export_plugin_instances_;
  bool can_redo_ = false;
  bool can_undo_ = false;
  double end_of_content_ = 0;  // where the last clip ends, for the viewport
  bool selection_region_on_ = false;
  QString prompted_app_version_;
  bool plugin_scan_in_progress_ = false;

  // Imports requested and not yet reported, per file path, oldest first. A request made before a
  // reload carries the reload number it was made under and only redraws when it arrives later.
  struct ImportRequest {
    int track_index = -1;
    double start = 0;
    std::uint64_t reload = 0;
  };
  std::unordered_map<std::string, std::vector<ImportRequest>> import_requests_;
  std::uint64_t reload_count_ = 0;
  std::unordered_set<std::string> pending_buffer_ids_;
  std::unordered_set<std::string> decoding_buffer_ids_;
  std::vector<QString> unreadable_audio_;
  std::vector<QString> unreadable_reasons_;  // why each of the above could not be loaded
  std::vector<std::shared_ptr<AbstractPluginInstance>> kept_alive_plugins_;

  // The engine's device rate and block size last seen by the tick, to notice a device start.
  std::uint32_t engine_sample_rate_ = 0;
  std::uint32_t engine_buffer_size_ = 0;
  // Autosave files this run has written; an older one found first is kept as a crash copy.
  std::unordered_set<std::string> autosaves_written_;
  TimelineViewport viewport_{this};
};

}  // namespace vorrand::vexal
