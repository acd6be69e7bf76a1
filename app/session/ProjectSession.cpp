// The session's objects, edits, files and reload.

#include "session/ProjectSession.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "halvory/log.h"
#include "session/ClipWalk.h"
#include "session/OwnedText.h"
#include "session/TrackStateToEngine.h"

namespace vorrand::vexal {

namespace fs = std::filesystem;

namespace {

// Starts from 0, so a project without clips ends at 0; clips ending at 3.5 and 12.0 seconds give
// 12.0, whatever order they are visited in.
double last_clip_end(KeltoController& model) {
  double end = 0;
  for_each_clip(model, [&](std::uint64_t, std::uint64_t, std::uint64_t clip) {
    end = std::max(end, kelto_clip_get_track_region(&model, clip).to_sec);
  });
  return end;
}

// Decides whether Apply pays for a walk over the clips. An empty clip_tracks list counts as no
// clip touched.
bool touches_clips(const ProjectChange& change) {
  return change.tracks || change.all_clips || change.clip_states || !change.clip_tracks.empty();
}

}  // namespace

// The project's state that edits change without saying so.
struct ProjectSession::Snapshot {
  bool can_undo, can_redo, has_selected_clips, has_selected_chapters, can_paste;
};

// The loader is built between the scanner and the engine, in the order the members are declared.
// Past the check below both pointers are set for the session's whole life, which is why the other
// methods use them without testing for null.
ProjectSession::ProjectSession(const std::string& plugin_catalogue)
    : scanner_(plugin_catalogue),
      engine_(orvo_audio_engine_create()),
      controller_(kelto_controller_create()) {
  if (engine_ == nullptr || controller_ == nullptr) {
    halvory::log_line("[ERROR] the audio engine or the project model could not be created");
    std::abort();
  }
}

ProjectSession::~ProjectSession() {
  // The export worker may still run plugin copies held here: end it, and the engine with it,
  // before anything it runs goes. Editors still open close before their instances.
  CancelExport();
  pause_search_.reset();
  orvo_audio_engine_release(engine_);
  for (const auto& instance : kept_alive_plugins_) {
    instance->CloseEditor();
  }
  kept_alive_plugins_.clear();
  export_plugin_instances_.clear();
  // The loader is asked directly: engine_ is already released here and must not be reached again.
  loader_.UnloadAllPlugins();
  kelto_controller_destroy(controller_);
}

bool ProjectSession::IsPlaying() const {
  return orvo_audio_engine_is_playing(engine_);
}

bool ProjectSession::IsRecording() const {
  return orvo_audio_engine_is_recording(engine_);
}

void ProjectSession::Notify(const SessionNotice& notice) {
  if (observer_ != nullptr) {
    observer_->Notice(notice);
  }
}

void ProjectSession::Notify(SessionNotice::Kind kind, std::string text, std::string title) {
  // The notice holds its title before its text, the reverse of this overload's parameters.
  Notify(SessionNotice{kind, std::move(title), std::move(text)});
}

ProjectSession::Snapshot ProjectSession::Take() {
  // The values are matched by position. All five are bool, so swapping two calls would still
  // compile and report the wrong flag.
  return {kelto_controller_can_undo(controller_), kelto_controller_can_redo(controller_),
          kelto_controller_has_selected_clips(controller_),
          kelto_controller_has_selected_chapters(controller_),
          kelto_controller_can_paste(controller_)};
}

// Runs one edit between two snapshots and completes the change run_edit reports with what only the
// comparison shows. A refused edit returns before WillChange, so the observer never hears a
// WillChange without its DidChange.
ProjectChange ProjectSession::Apply(const ProjectEdit& edit) {
  if (IsRecording() && !allowed_while_recording(edit)) {
    return {};
  }
  if (observer_ != nullptr) {
    // The scope is worked out against the model as it is before the edit, since the edit may
    // remove the very things it names.
    observer_->WillChange(scope_of(edit, *controller_));
  }
  const Snapshot before = Take();
  const double end_before = end_of_content_;
  ProjectChange change = run_edit(edit, *controller_);
  if (may_change_sound(edit)) {
    ++sound_revision_;
  }
  const Snapshot after = Take();
  // These flags tell that an answer flipped, not that something happened: the first undoable edit
  // takes can_undo from false to true and sets undo, while a second leaves it true and sets
  // nothing.
  change.undo = before.can_undo != after.can_undo || before.can_redo != after.can_redo;
  change.selection = before.has_selected_clips != after.has_selected_clips ||
                     before.has_selected_chapters != after.has_selected_chapters;
  change.clipboard = before.can_paste != after.can_paste;
  // Gains, names and selections leave the clips' places alone; a drag sends many of them.
  if (touches_clips(change)) {
    // The end only grows here. With the end at 60 seconds, a last clip moved to end at 40 leaves
    // it at 60, and one moved to end at 75 raises it to 75; Reload is what sets it back.
    end_of_content_ = std::max(end_of_content_, last_clip_end(*controller_));
  }
  change.end_of_project = end_of_content_ != end_before;
  Edited(change);
  return change;
}

// Brings the engine in line first and tells the observer last, so an observer that looks at the
// engine finds the new state. The full push carries the gains too, hence the lighter gain push
// only when neither tracks nor their states changed.
void ProjectSession::Edited(const ProjectChange& change) {
  if (change.tracks || change.track_states) {
    PushTrackStateToEngine();
  } else if (change.track_gains) {
    push_track_gains(*controller_, *engine_);
  }
  if (change.master_gain) {
    orvo_audio_engine_set_master_output_gain(
        engine_, static_cast<float>(kelto_project_get_master_gain(controller_)));
  }
  if (observer_ != nullptr) {
    observer_->DidChange(change);
  }
}

std::uint64_t ProjectSession::Open(const std::string& path) {
  // A file that does not open leaves the current project, whose plugins are mounted again from
  // the model: their unsaved settings must be there.
  StorePluginStatesInModel();
  std::uint64_t result = 0;
  // Reload takes a plain function pointer, so this lambda must not capture anything; the path
  // travels as an argument.
  Reload([](KeltoController* model,
            const char* file) { return kelto_controller_load_project_from(model, file); },
         path, &result);
  return result;
}

void ProjectSession::New() {
  Reload(
      [](KeltoController* model, const char*) {
        kelto_controller_reset_project(model);
        return std::uint64_t{0};
      },
      {}, nullptr);
}

// The one path by which a project is replaced; opening and resetting differ only in `load`. The
// steps after the load do not depend on its result: if the file did not open, they mount and read
// the project the model still holds.
void ProjectSession::Reload(std::uint64_t (*load)(KeltoController*, const char*),
                            const std::string& path, std::uint64_t* result) {
  // An export still waiting was asked for with the project that is going away, and a pause
  // search looks at its audio.
  CancelWaitingExport();
  CancelPauseSearch();
  found_pauses_.clear();
  // The end of content otherwise never shrinks, so the old project's length would carry over into
  // a shorter one.
  end_of_content_ = 0;
  UnloadAllPlugins();
  orvo_audio_engine_reset(engine_);
  // Buffers and imports asked for under the previous project are no longer awaited.
  pending_buffer_ids_.clear();
  decoding_buffer_ids_.clear();
  unreadable_audio_.clear();
  unreadable_reasons_.clear();
  // Import requests are kept, not cleared: the engine will still answer them, and each answer has
  // to find its request. The new number marks them as belonging to an earlier project, so
  // HandleBufferCreated adds no clip for them.
  ++reload_count_;
  ++sound_revision_;
  relinking_.reset();
  const ProjectChange everything{.tracks = true,
                                 .all_clips = true,
                                 .chapters = true,
                                 .master_gain = true,
                                 .episode = true,
                                 .reloaded = true,
                                 .undo = true,
                                 .selection = true,
                                 .clipboard = true,
                                 .end_of_project = true};
  if (observer_ != nullptr) {
    // This must come before the load, while the model still holds what the observer has on show.
    observer_->WillChange(everything);
  }
  const std::uint64_t loaded = load(controller_, path.c_str());
  if (result != nullptr) {
    *result = loaded;
  }
  end_of_content_ = last_clip_end(*controller_);
  // Mounting reads the slots, their states and the track rows from the model, so it can only
  // follow the load.
  MountProjectPlugins();
  LoadProjectAudio();
  if (!IsRecording()) {
    MovePlayheadTo(kelto_project_get_playhead_position_in_seconds(controller_));
  }
  // With tracks and master_gain set, this also sends the track states and the master gain to the
  // engine that was reset above.
  Edited(everything);
}

// Rebuilds the live plugins from the model's slots. A slot whose plugin, instance, state or track
// is not to be had is passed over and the rest go on; the model's own slot is not altered by that.
void ProjectSession::MountProjectPlugins() {
  const std::unique_ptr<KeltoPluginSlotList, decltype(&kelto_plugin_slot_list_release)> slot_list(
      kelto_controller_create_plugin_slot_list(controller_), &kelto_plugin_slot_list_release);
  const std::uint64_t count = kelto_plugin_slot_list_get_size(slot_list.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t slot_id = kelto_plugin_slot_list_get_slot_id_at_index(slot_list.get(), i);
    const std::string id = owned_text(
        kelto_controller_copy_plugin_description_id(controller_, slot_id), kelto_c_string_release);
    const auto description = scanner_.GetPluginDescriptionById(id);
    if (!description) {
      halvory::log_line("[WARN] plugin not available, its slot stays empty: " + id);
      continue;
    }
    const auto instance = CreateInstance(description);
    const std::int64_t state_size = kelto_controller_get_plugin_state_size(controller_, slot_id);
    // A negative size means there is no state to restore and the slot is skipped, while a size of
    // 0 goes on with an empty state.
    if (!instance || state_size < 0) {
      continue;
    }
    std::vector<std::uint8_t> state(static_cast<std::size_t>(state_size), 0);
    if (!kelto_controller_copy_plugin_state(controller_, slot_id, state.size(), state.data())) {
      continue;
    }
    instance->SetPluginState(state);
    // Restoring the saved state is not an edit of the project.
    instance->ResetPluginStateChangeFlag();
    const std::int64_t track_id = kelto_plugin_slot_list_get_track_id_at_index(slot_list.get(), i);
    // Channel -1 is the master, and a slot with a negative track id keeps it. For a track the id
    // is turned into its row, since the engine counts strips by row; an id without a row must not
    // fall through, or its plugin would land on the master.
    std::int64_t channel = -1;
    if (track_id >= 0) {
      channel = kelto_controller_index_of_track(controller_, static_cast<std::uint64_t>(track_id));
      if (channel < 0) {
        continue;
      }
    }
    const std::uint64_t slot = kelto_plugin_slot_list_get_slot_index_at_index(slot_list.get(), i);
    orvo_audio_engine_mount_plugin_at_slot(engine_, channel, slot, instance.get());
    if (orvo_audio_engine_is_plugin_mounted(engine_, instance.get())) {
      KeepMountedPluginAlive(instance);  // a row past the engine's strips mounts nothing
    }
    orvo_audio_engine_bypass_plugin_at_slot(
        engine_, channel, slot, kelto_controller_get_is_plugin_bypassed(controller_, slot_id));
    // The loader's pairs are what saving and exporting walk, so the instance is registered under
    // its slot id even when the engine mounted nothing.
    loader_.LoadPlugin(slot_id, instance);
  }
  Notify(SessionNotice::Kind::PluginsChanged, {});
}

void ProjectSession::LoadProjectAudio() {
  const std::unique_ptr<KeltoAudioBufferList, decltype(&kelto_audio_buffer_list_destroy)> buffers(
      kelto_controller_copy_audio_buffers_in_use(controller_), &kelto_audio_buffer_list_destroy);
  const std::uint64_t count = kelto_audio_buffer_list_get_size(buffers.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string path =
        owned_text(kelto_audio_buffer_list_copy_at_index(buffers.get(), i), kelto_c_string_release);
    orvo_audio_engine_create_buffer_from_file(engine_, path.c_str());
    // Each file is awaited twice: as pending until the engine has created its buffer or refused
    // it, and as decoding until it is wholly read. IsAudioPending holds until both sets are empty.
    // The engine's answers are taken up from the tick, so none can be handled before these lines
    // have run.
    pending_buffer_ids_.insert(path);
    decoding_buffer_ids_.insert(path);
  }
}

// Copies only the states that changed since they were last stored. The flag is cleared after the
// model has the state; from then on the model is what carries the difference from the saved file.
void ProjectSession::StorePluginStatesInModel() {
  for (const auto& [slot_id, instance] : loader_.GetLoadedPluginPairs()) {
    if (instance->HasPluginStateChanged()) {
      const std::vector<std::uint8_t> state = instance->GetPluginState();
      kelto_controller_set_plugin_state(controller_, slot_id, state.data(), state.size());
      instance->ResetPluginStateChangeFlag();
    }
  }
}

bool ProjectSession::Save(const std::string& path) {
  // The file is written from the model, so settings that live only in the plugin instances have to
  // be moved there first.
  StorePluginStatesInModel();
  return kelto_controller_save_project_to(controller_, path.c_str());
}

bool ProjectSession::HasUnsavedChanges(const std::string& project_path) {
  // The instances are asked first because their changes are unknown to the model until
  // StorePluginStatesInModel runs.
  for (const auto& instance : loader_.GetLoadedPlugins()) {
    if (instance->HasPluginStateChanged()) {
      return true;
    }
  }
  return kelto_controller_has_project_changed(controller_, project_path.c_str());
}

std::optional<std::string> ProjectSession::AutoSave(const std::string& project_path,
                                                    const std::string& autosave_path) {
  // Once written it follows every change, an undo back to the saved state included.
  std::error_code error;
  // Only when nothing is unsaved and no autosave exists is there nothing to do. An existence test
  // that fails counts as no file and does not throw.
  if (!HasUnsavedChanges(project_path) && !fs::exists(autosave_path, error)) {
    return std::nullopt;
  }
  fs::create_directories(fs::path(autosave_path).parent_path(), error);
  std::optional<std::string> kept;
  // The insert succeeds only the first time this run meets the path, so an existing file is set
  // aside once; on the next call the path is already in the set and the file, now this run's own,
  // is overwritten.
  if (autosaves_written_.insert(autosave_path).second && fs::exists(autosave_path, error)) {
    // A file this run did not write was left by a run that ended without saving: keep it under
    // a name of its own rather than overwrite the only copy of that work.
    kept = KeepAutosaveAside(autosave_path);
    if (!kept) {
      autosaves_written_.erase(autosave_path);  // try again rather than overwrite it
      return std::nullopt;
    }
  }
  Save(autosave_path);
  return kept;
}

void ProjectSession::MovePlayheadTo(double seconds) {
  // The engine gets the position the model answers, not the one asked for, so the two agree even
  // if the model adjusts it.
  const double stored = kelto_controller_set_playhead_position_in_seconds(controller_, seconds);
  orvo_audio_engine_set_playhead_position(engine_, stored);
}

double ProjectSession::Playhead() const {
  return kelto_project_get_playhead_position_in_seconds(controller_);
}

void ProjectSession::StartPlayback() {
  orvo_audio_engine_start_playback(engine_);
}

void ProjectSession::StopPlayback() {
  orvo_audio_engine_stop_playback(engine_);
}

// Starts only when neither playing nor recording. Playback that is running stops and takes a
// recording with it, while a recording without playback is left running.
void ProjectSession::TogglePlayback() {
  if (!IsPlaying() && !IsRecording()) {
    StartPlayback();
  } else if (IsPlaying()) {
    StopPlayback();
    if (IsRecording()) {
      StopRecording();
    }
  }
}

void ProjectSession::ToggleRecording(const std::string& directory) {
  if (IsRecording()) {
    StopRecording();
    return;
  }
  // Read before the recording starts, so that playback already under way is not started a second
  // time.
  const bool playing = IsPlaying();
  if (StartRecording(directory) && !playing) {
    StartPlayback();
  }
}

void ProjectSession::StartVersionCheck(const std::string& settings, const char* version,
                                       const char* build) {
  // Only the pointer is kept, so the caller's text must live as long as the session, as a string
  // literal does.
  running_version_ = version;
  kelto_controller_start_check_version_process(controller_, settings.c_str(), version, build);
}

void ProjectSession::IgnoreLatestVersion(const std::string& settings) {
  kelto_controller_ignore_latest_app_version(controller_, settings.c_str());
}

void ProjectSession::CheckVersion() {
  // A version already announced ends the check for the rest of the session, so the notice comes
  // once however often this is called.
  if (!prompted_version_.empty()) {
    return;
  }
  kelto_controller_update(controller_);
  const std::string version =
      owned_text(kelto_controller_get_prompt_app_version(controller_), kelto_c_string_release);
  if (!version.empty()) {
    prompted_version_ = version;
    Notify({SessionNotice::Kind::NewVersion, {}, version, running_version_});
  }
}

}  // namespace vorrand::vexal
