#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hosting/abstract_plugin_instance.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/audio_plugin_scanner.h"
#include "kelto.h"
#include "orvo.h"
#include "session/Loudness.h"
#include "session/Pauses.h"
#include "session/ProjectChange.h"
#include "session/ProjectEdits.h"

namespace vorrand::vexal {

// What opening a project file answers: the model's result codes.
namespace open_result {
constexpr std::uint64_t success = 0;
constexpr std::uint64_t damaged = 1001;  // not a project, or a damaged one
constexpr std::uint64_t too_new = 1002;  // saved by a newer version
}  // namespace open_result

// An autosave that a run which ended without saving left for a project.
struct LeftAutosave {
  enum class State {
    None,        // none, or nothing the project file lacks
    Newer,       // other work than the project file's, written after it
    Unreadable,  // damaged, or from a newer version
  };
  State state = State::None;
  std::string path;
};

// One open project: the model, the engine, the plugin loader and the catalogue, created and
// destroyed here in the one order that never leaves the audio thread or an export with a
// dangling object. It keeps the three parties in step (the model, the engine and the live plugin
// instances), applies every edit, follows the engine's events from the tick and tells its
// observer what changed. Plain C++; UI thread only.
class ProjectSession {
 public:
  // `plugin_catalogue` is the scanner's list of known plugins.
  explicit ProjectSession(const std::string& plugin_catalogue);
  ~ProjectSession();
  ProjectSession(const ProjectSession&) = delete;
  ProjectSession& operator=(const ProjectSession&) = delete;

  void SetObserver(SessionObserver* observer) { observer_ = observer; }
  KeltoController& model() { return *controller_; }
  OrvoAudioEngine& engine() { return *engine_; }
  AudioPluginLoader& loader() { return loader_; }
  AudioPluginScanner& scanner() { return scanner_; }

  // Edits: the observer hears the scope before and the change after; an edit that a running
  // recording forbids changes nothing and answers an empty change.
  ProjectChange Apply(const ProjectEdit& edit);
  bool IsPlaying() const;
  bool IsRecording() const;
  // Whether the tick has something under way to follow closely: playback, recording, audio being
  // read, an export or a measurement, a relink or the plugin scan.
  bool IsBusy() const {
    return IsPlaying() || IsRecording() || IsAudioPending() || export_requested_ ||
           !import_requests_.empty() || relinking_.has_value() || scanning_;
  }
  // Where the last clip ends, never shrinking while the project stays open.
  double EndOfContent() const { return end_of_content_; }

  // Files. Open answers the model's result (0 for success); the project stays as it was when
  // the file does not open.
  std::uint64_t Open(const std::string& path);
  void New();
  bool Save(const std::string& path);
  bool HasUnsavedChanges(const std::string& project_path);
  // Writes the autosave once anything differs from `project_path`, and after that on every call.
  // An autosave left by an earlier run is kept under a dated name first; answers that name.
  std::optional<std::string> AutoSave(const std::string& project_path,
                                      const std::string& autosave_path);

  // Recovery. `project_path` is empty for the untitled project, whose any autosave is newer.
  static LeftAutosave FindLeftAutosave(const std::string& project_path,
                                       const std::string& autosave_path);
  // Opens the autosave's work as the project of `project_path`, unsaved; answers the model's
  // result. The autosave stays and goes on following the project.
  std::uint64_t Recover(const std::string& autosave_path);
  // Keeps the autosave under a name with the time it was written; answers that name, or none
  // when it could not be moved (it then stays where it is).
  static std::optional<std::string> KeepAutosaveAside(const std::string& autosave_path);
  struct KeptAutosave {
    std::string path;
    std::uintmax_t size = 0;
  };
  // The autosaves kept under a dated name in `folders` that were last written more than
  // `age` ago, oldest first. Nothing deletes them but the user.
  static std::vector<KeptAutosave> OldKeptAutosaves(const std::vector<std::string>& folders,
                                                    std::chrono::hours age);
  // Writes the autosave's project to `output`; false with the reason when it cannot be read or
  // the output not written.
  static bool WriteRecovered(const std::string& autosave_path, const std::string& output,
                             std::string& problem);

  // The 8 ms tick: the engine's events, the device's state, a growing recording, the playback
  // sequence, a waiting export, the version check and the plugin scan.
  void Tick();

  // Transport.
  void MovePlayheadTo(double seconds);
  double Playhead() const;
  void StartPlayback();
  void StopPlayback();
  // The play button and Space: playing starts, or it stops together with a recording.
  void TogglePlayback();
  // The record button and Ctrl+R: a recording into `directory` starts, playing with it, or
  // the running one stops.
  void ToggleRecording(const std::string& directory);
  // Records into a new file in `directory` on the armed track; false with an alert when it
  // cannot start.
  bool StartRecording(const std::string& directory);
  void StopRecording();

  // Imports `path` onto the track at `row` (the selected track for -1) at `at` seconds (the
  // playhead for a negative time), once the engine has read its start.
  void Import(const std::string& path, int row, double at);
  struct ExportRequest {
    std::string path;
    bool is_mp3 = true;
    int sample_rate = 0;
    int channel_count = 0;
    // Normalised: rendered once to measure, then again through the gain (and the limiter where
    // the true peak needs it) into a file that appears under `path` only once complete.
    std::optional<LoudnessTarget> loudness = std::nullopt;
    // The MP3's encoding, and the chapters written as JSON beside it.
    int mp3_bit_rate = 128;
    bool mp3_variable_bit_rate = false;
    bool json_chapters = false;
    // The name `path` takes once complete when it is a partial file; empty for `path` itself.
    std::string published_path{};
  };
  // Starts once every audio file of the project is read; one export or measurement at a time.
  void Export(const ExportRequest& request);
  // Renders the mix offline and measures it, writing nothing; waits for the audio files as an
  // export does. Progress is ExportProgress; the end is LoudnessMeasured, with the report in
  // LastLoudnessReport(). Answers whether it will measure: not while recording, exporting or
  // measuring already.
  bool MeasureLoudness(int sample_rate, int channel_count);
  // Whether a measurement waits for audio or runs.
  bool IsMeasuringLoudness() const { return measuring_; }
  // What an export of the project as it is now would warn of (chapters, pictures), before it
  // starts: one text each.
  std::vector<std::string> ExportChecks(bool is_mp3, bool json_chapters) const;
  // Cancels a running export or measurement and drops one waiting for audio, reporting nothing.
  void CancelExport();
  // The report of the last measurement or normalised export that finished: in place before the
  // notice of its end.
  std::optional<LoudnessReport> LastLoudnessReport() const;
  // What the last export that succeeded did otherwise than asked (loudness, chapters, pictures):
  // one text each, in place before the notice of its end.
  const std::vector<std::string>& LastExportWarnings() const { return export_warnings_; }
  // The master output's momentary and short-term loudness while playing.
  LiveLoudness MasterLoudness() const;
  double ExportProgress() const { return export_progress_; }
  // Whether audio files of the open project are still being read, and those that could not be.
  bool IsAudioPending() const {
    return !pending_buffer_ids_.empty() || !decoding_buffer_ids_.empty();
  }
  const std::vector<std::string>& UnreadableAudio() const { return unreadable_audio_; }

  // Pauses: searches the decoded audio, with the clips' fades and the tracks' gains, on threads
  // of its own; waits for the project's audio files as an export does. Progress is
  // PauseSearchProgress and the end PausesFound, with FoundPauses() in place before it. The
  // search sees the project as it was when it started. Answers whether it will search: not
  // while recording, exporting, measuring or searching already, nor for a track that does not
  // exist or values out of range (a threshold above 0 dBFS, a minimum pause not above 0).
  bool FindPauses(const PauseSearch& search);
  bool IsFindingPauses() const { return waiting_pause_search_ || pause_search_; }
  // The end is still announced, with the detail "cancelled"; the pauses found before stay.
  void CancelPauseSearch();
  // The last finished search's pauses, in time order. A search during which the project
  // changed (SoundRevision) ends with no pauses and a detail saying so.
  const std::vector<Pause>& FoundPauses() const { return found_pauses_; }
  // The SoundRevision the pauses found belong to.
  std::uint64_t FoundPausesRevision() const { return found_pauses_revision_; }
  // Counts the changes that may alter what the tracks sound like or where clips and chapters
  // are: edits (but selections, names, arming, copies and text details), undo and redo,
  // recordings and loading a project.
  std::uint64_t SoundRevision() const { return sound_revision_; }

  // Missing audio: the files of the open project that could not be read and that clips still
  // name, in the order they were tried.
  std::vector<std::string> MissingAudio() const;
  bool IsAudioMissing(const std::string& path) const;
  // Points the clips of the missing file `missing` at `file`, and those of each other missing
  // file whose name is found in `file`'s folder at that file, in one undo step once the engine
  // has read them. A file that cannot be read or is shorter than its clips' source regions is
  // refused with an error; when `file` is, nothing is relinked.
  void Relink(const std::string& missing, const std::string& file);
  // Relinks the missing files found by name below `folder`; answers how many were found.
  std::size_t SearchMissingAudio(const std::string& folder);

  // Plugin slots; a row of -1 is the master.
  void LoadPlugin(const std::string& plugin_id, int row, int slot);
  void ShowPluginEditor(int row, int slot, bool show);
  void BypassPlugin(int row, int slot, bool bypass);
  void SwapPlugins(int row_a, int slot_a, int row_b, int slot_b);
  void UnloadPlugin(int row, int slot);
  void UnloadAllPlugins();
  // Sends gains, mute, solo and the slot layout of every track to the engine.
  void PushTrackStateToEngine();
  std::size_t KeptAlivePluginCount() const { return kept_alive_plugins_.size(); }
  struct ScanFiles {
    std::string scanner, catalogue, blacklist;
    std::vector<std::string> folders;
  };
  bool ScanPlugins(const ScanFiles& files);
  void CancelPluginScan() { scanner_.CancelPluginScan(); }

  // The update check: started with the settings file; the tick tells of a newer version once.
  void StartVersionCheck(const std::string& settings, const char* version, const char* build);
  void IgnoreLatestVersion(const std::string& settings);

 private:
  struct Channel {
    bool valid = false;
    std::int64_t index = -1;     // engine channel: a track row, or -1 for the master
    std::int64_t track_id = -1;  // model owner: a track id, or -1 for the master
  };
  struct Snapshot;
  Snapshot Take();
  void Notify(const SessionNotice& notice);
  void Notify(SessionNotice::Kind kind, std::string text, std::string title = {});
  void Edited(const ProjectChange& change);

  // Files and reload.
  void Reload(std::uint64_t (*load)(KeltoController*, const char*), const std::string& path,
              std::uint64_t* result);
  void MountProjectPlugins();
  void LoadProjectAudio();
  void StorePluginStatesInModel();

  // The tick's steps.
  void HandleEngineUpdates();
  void HandleEngineUpdate(const OrvoAudioEngineUpdate& update);
  void HandleBufferCreated(const std::string& buffer, double duration);
  void HandleImportFailed(const std::string& path, const std::string& error);
  void ReportUnreadableAudio();
  void StartRelink(std::vector<edit::RelinkAudio::Link> links, bool first_required);
  // Takes the engine's word on a file a relink waits for; false when none waits for it.
  bool RelinkFileRead(const std::string& file, std::optional<double> duration);
  void FinishRelink();
  void HandleExportFinished(const std::string& path, const std::string& error);
  void HandleLoudnessMeasured(const std::string& error);
  // An export or a measurement ended: the next may start, and its plugin copies go.
  void EndJob();
  // The export copies of the loaded plugins, kept alive until the job ends, into `map`.
  void MakeExportPluginCopies(int sample_rate, int channel_count, OrvoPluginSubstitutionMap* map);
  void FollowDevice();
  void GrowRecordingClip();
  void ResetPlaybackSequence();
  void StartExportWhenAudioIsRead();
  void StartExport();
  void CancelWaitingExport();
  void StartPauseSearchWhenAudioIsRead();
  void FollowPauseSearch();
  void EndPauseSearch(const std::string& detail);
  void CheckVersion();

  // Plugins.
  Channel ChannelOfRow(int row) const;
  std::int64_t SlotIdAt(const Channel& channel, int slot) const;
  std::shared_ptr<AbstractPluginInstance> CreateInstance(
      const std::shared_ptr<AbstractPluginDescription>& description);
  void KeepMountedPluginAlive(std::shared_ptr<AbstractPluginInstance> instance);
  void KeepMountedPluginsAlive(std::vector<std::shared_ptr<AbstractPluginInstance>> instances);
  void DropMountedPlugin(const AbstractPluginInstance* instance);

  AudioPluginScanner scanner_;
  AudioPluginLoader loader_;
  OrvoAudioEngine* engine_;
  KeltoController* controller_;
  SessionObserver* observer_ = nullptr;

  double end_of_content_ = 0;
  double export_progress_ = -1;
  std::optional<ExportRequest> waiting_export_;
  struct MeasureRequest {
    int sample_rate = 0;
    int channel_count = 0;
  };
  std::optional<MeasureRequest> waiting_measurement_;
  bool export_requested_ = false;  // an export or a measurement, waiting or running
  bool measuring_ = false;         // the job is a measurement
  std::string exporting_path_;     // the file the running export writes
  std::optional<LoudnessTarget> exporting_target_;
  std::vector<std::string> export_warnings_;
  std::vector<std::unique_ptr<AbstractPluginInstance>> export_plugin_instances_;
  std::optional<PauseSearch> waiting_pause_search_;
  // Holds references to the engine's buffers: released before the engine is.
  std::unique_ptr<OrvoPauseSearch, decltype(&orvo_pause_search_release)> pause_search_{
      nullptr, &orvo_pause_search_release};
  double pause_search_progress_ = 0;
  std::vector<Pause> found_pauses_;
  std::uint64_t found_pauses_revision_ = 0;
  std::uint64_t pause_search_revision_ = 0;  // of the project the running search reads
  std::uint64_t sound_revision_ = 0;

  // Imports asked for and not yet reported, per file, oldest first. One asked for before a
  // reload carries the reload number it was made under and only redraws when it arrives later.
  struct ImportRequest {
    int row = -1;
    double at = 0;
    std::uint64_t reload = 0;
  };
  std::unordered_map<std::string, std::vector<ImportRequest>> import_requests_;
  std::uint64_t reload_count_ = 0;
  std::unordered_set<std::string> pending_buffer_ids_;
  std::unordered_set<std::string> decoding_buffer_ids_;
  std::vector<std::string> unreadable_audio_;
  std::vector<std::string> unreadable_reasons_;  // why each of the above could not be read
  std::vector<std::shared_ptr<AbstractPluginInstance>> kept_alive_plugins_;
  // The relink waiting for the engine to read its files: the links (durations filled as they
  // arrive), which arrived, and whether the first must pass for any to apply.
  struct RelinkRequest {
    std::vector<edit::RelinkAudio::Link> links;
    std::vector<bool> read;
    std::vector<std::string> refused;  // why each refused link was
    bool first_required = false;
  };
  std::optional<RelinkRequest> relinking_;

  // The device's rate and block size last seen by the tick, to notice a device start.
  std::uint32_t engine_sample_rate_ = 0;
  std::uint32_t engine_buffer_size_ = 0;
  std::unordered_set<std::string> autosaves_written_;
  std::string prompted_version_;
  const char* running_version_ = "";
  bool scanning_ = false;
};

}  // namespace vorrand::vexal
