#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelto/controllers/operation_controller.h"
#include "kelto/controllers/recent_project_controller.h"
#include "kelto/controllers/update_controller.h"
#include "kelto/models/data_source.h"

namespace kelto::controllers {

// How `select_clips` treats the clips it hits; any other value counts as Empty.
enum class SelectionStyle : std::uint8_t { Empty = 0, Mono = 1, Union = 2, Toggle = 3 };
SelectionStyle selection_style_from(std::uint64_t value);

// The outcome of opening a project file, with the values the function interface passes on.
enum class ProjectFileIOState : std::uint32_t {
  Success = 0,
  FileCorrupted = 1001,
  AppOutdated = 1002
};

// The recording in progress: which track it goes to and the clip that grows with it.
struct RecordingInfo {
  models::TrackId track_id;
  models::ClipId clip_id;
};

// Where a set of clips lies: the track positions they span and their earliest start and latest
// end on the timeline.
struct SelectionExtent {
  std::size_t lowest_position = 0;
  std::size_t highest_position = 0;
  double earliest_start = 0.0;
  double latest_end = 0.0;
};

// The model's command object. Every command that changes content builds one operation and
// executes it, so one command is one undo step; view state (selection, arming, gains, playhead,
// zoom, plugin slots) changes directly. A position is a track's index in the track order.
// UI thread only.
class ProjectController {
 public:
  ProjectController();

  // ---- Project files ----
  // Throws models::ProjectFileError; changes nothing in the model.
  void save_project_to(const std::filesystem::path& path) const;
  // Prints the reason of a failure; on any failure the open project stays as it was.
  ProjectFileIOState load_project_from(const std::filesystem::path& path);
  // Installs a project: empty histories, clipboard, recording and drag extent.
  void reset_project(models::DataSource data);
  // Compares the project with the file at `path`, or with a new project when `path` is none.
  // Throws models::ProjectFileError when the file cannot be read.
  bool has_project_changed(const std::optional<std::filesystem::path>& path) const;

  // ---- Clips ----
  const models::Clip* get_clip(models::ClipId id) const;
  std::size_t number_of_clips_at(models::TrackId track) const;
  std::optional<models::ClipId> clip_id_at_index(models::TrackId track, std::size_t index) const;
  void add_clip(models::TrackId track, std::string audio_id, double audio_duration,
                models::AudioRegion source_region, models::AudioRegion track_region);
  // A clip of the whole audio at `start` on the track at `position`, cutting away what it covers.
  // None when the position does not exist.
  std::optional<models::Clip> import_clip(std::size_t position, std::string audio_id,
                                          double duration, double start);
  void delete_clip(models::ClipId id);
  void delete_selected_clips();
  void copy_clips_to_clipboard(bool cut);
  // Region commands cover the tracks at positions [first, end) and the time region (from, to).
  void copy_clips_in_region(std::size_t first, std::size_t end, double from, double to);
  void cut_clips_in_region(std::size_t first, std::size_t end, double from, double to);
  void delete_clips_in_region(std::size_t first, std::size_t end, double from, double to);
  bool can_paste() const { return !clipboard_.empty(); }
  // Pastes the clipboard with its earliest clip at `time`; answers the pasted span.
  std::optional<double> paste_clips_start_at(double time);
  double confirm_shift_clip_offset_in_time(double offset);
  std::int64_t confirm_shift_clip_offset_in_index(std::int64_t offset);
  // Moves the selected clips by whole tracks and by time; false when they would leave the tracks.
  bool shift_clip(std::int64_t position_offset, double time_offset);
  void update_clip_fade_in(models::ClipId id, double length);
  void update_clip_fade_out(models::ClipId id, double length);
  void adjust_clip_track_region(models::ClipId id, double start, double end);
  void cut_clip_by_region(models::ClipId id, double from, double to);
  // Splits at `time` every clip that holds it strictly inside, or only the selected ones; one
  // undo step. Answers how many clips were split.
  std::size_t split_clips_at(double time, bool selected_only);
  // Sets the fade-in (or fade-out) of every selected clip to `length`; one undo step.
  void set_fade_of_selected_clips(bool fade_in, double length);
  void remove_gap(models::TrackId track, double time);
  // Points every clip that plays a link's `from` at its `to`, of `duration` seconds, all in one
  // undo step; answers how many clips it changed.
  struct AudioLink {
    std::string from, to;
    double duration = 0;
  };
  std::size_t relink_audio(const std::vector<AudioLink>& links);
  bool delete_clip_and_remove_gap(models::ClipId id);
  // Removes the span [from, to) from every track: clips are cut at both ends, later clips and
  // chapters move left by its length, chapters inside it go (the last of them moves to `from`
  // when no chapter would start there). One undo step; false when nothing changed.
  bool delete_and_close_gap(double from, double to);
  // Moves every clip starting at or after `at` and every chapter after it right by `length`,
  // splitting the clips that hold `at` inside. One undo step; false when nothing changed.
  bool insert_silence(double at, double length);
  struct Pause {
    double start = 0;
    double length = 0;
  };
  // Shortens each pause longer than `keep` to `keep` by removing its middle, so that keep / 2
  // stays on either side, on every track and the chapters alike; the clips meeting at each cut
  // fade over a short time (half of `keep`, from 1 ms to 10 ms). One undo step; answers how many
  // pauses were shortened.
  std::size_t shorten_pauses(const std::vector<Pause>& pauses, double keep);
  const std::vector<models::Clip>& clipboard() const { return clipboard_; }

  // ---- Tracks ----
  std::size_t number_of_tracks() const;
  std::optional<models::TrackId> track_id_at_index(std::size_t position) const;
  std::optional<std::size_t> index_of_track(models::TrackId id) const;
  std::optional<std::size_t> index_of_armed_track() const;
  std::optional<std::size_t> index_of_selected_track() const;
  const models::Track* get_track(models::TrackId id) const;
  const std::map<models::TrackId, models::Track>& get_tracks() const;
  models::TrackId add_track(std::size_t position);
  void swap_tracks(std::size_t a, std::size_t b);
  void delete_track(std::size_t position);
  void set_track_name(models::TrackId id, std::string name);
  void select_track(models::TrackId id);
  void arm_track(models::TrackId id);
  void set_track_input_gain(models::TrackId id, double gain);
  void set_track_output_gain(models::TrackId id, double gain);
  void toggle_track_mute(models::TrackId id);
  void toggle_track_solo(models::TrackId id);

  // ---- Chapters (indexes run over the chapters by start time) ----
  std::size_t number_of_chapters() const;
  std::optional<models::ChapterId> chapter_id_at_index(std::size_t index) const;
  const models::Chapter* get_chapter(models::ChapterId id) const;
  models::ChapterId add_new_chapter(double time);
  void delete_chapter(models::ChapterId id);
  void shift_chapter(models::ChapterId id, double time);
  void set_chapter_title(models::ChapterId id, std::string title);
  // Title, URL and image together as one undo step; none when the chapter does not exist or
  // already has them. An empty URL or image is unset.
  void set_chapter_details(models::ChapterId id, std::string title, std::string url,
                           std::string image);
  void select_chapter(models::ChapterId id);
  void deselect_chapter();
  bool has_selected_chpaters() const;

  // ---- Clip selection ----
  void select_clip(models::ClipId id);
  // Applies `style` to the clips on `tracks` that overlap (from, to); a negative `to` means no end.
  void select_clips(const std::vector<models::TrackId>& tracks, SelectionStyle style, double from,
                    double to);
  void deselect_all_clips();
  bool has_selected_clips() const;

  // ---- Recording ----
  bool is_recording() const { return recording_.has_value(); }
  // Adds a growing clip on the armed track at the playhead, recording into `audio_id`.
  void start_recording(std::string audio_id);
  // Grows the recording clip to the playhead; answers its id while recording.
  std::optional<models::ClipId> update_recording_process();
  // Ends the recording as one undo step; false when nothing was recording.
  bool stop_recording();

  // ---- Settings ----
  void set_sample_rate(std::uint64_t rate);
  double set_pixels_per_second(double pixels_per_second);
  double move_playhead_position_to(double seconds);
  void set_master_gain(double gain);
  // Not an undo step: like the zoom, it is kept with the project.
  void set_loudness_target(std::optional<models::LoudnessTarget> target);
  // Every field at once as one undo step, none when nothing changes; details without a field
  // set clear them.
  void set_episode_details(models::EpisodeDetails details);
  const models::Project& get_project() const;

  // ---- Plugin slots (not undoable) ----
  std::optional<models::MountedPlugin> mount_plugin(models::PluginSlotOwner owner,
                                                    std::size_t index, std::string description_id,
                                                    std::string name,
                                                    std::vector<std::uint8_t> state);
  std::optional<models::PluginSlotId> unmount_plugin(models::PluginSlotOwner owner,
                                                     std::size_t index);
  void swap_plugins(models::PluginSlotOwner owner_a, std::size_t index_a,
                    models::PluginSlotOwner owner_b, std::size_t index_b);
  std::optional<models::PluginSlotId> get_plugin_slot_id(models::PluginSlotOwner owner,
                                                         std::size_t index) const;
  const models::PluginSlot* get_plugin_slot(models::PluginSlotId id) const;
  models::PluginSlot* get_plugin_slot(models::PluginSlotId id);
  std::vector<const models::PluginSlot*> get_all_plugin_slots() const;

  // ---- Engine synchronisation and history ----
  std::vector<std::string> get_audio_buffers_in_use() const;
  bool has_track_sequence_updated() { return operations_.has_track_sequence_updated(); }
  bool can_undo() const { return operations_.can_undo(); }
  bool can_redo() const { return operations_.can_redo(); }
  void undo() { operations_.undo(); }
  void redo() { operations_.redo(); }

  // ---- Recent projects and the update check ----
  RecentProjectController& recent_projects() { return recent_projects_; }
  // None when the update check's worker thread could not be started.
  UpdateController* update_controller() {
    return update_controller_ ? &*update_controller_ : nullptr;
  }

  const models::DataSource& data_source() const { return operations_.data_source(); }

 private:
  models::DataSource& data() { return operations_.data_source(); }
  const models::DataSource& data() const { return operations_.data_source(); }

  std::optional<SelectionExtent> selection_extent();
  std::vector<models::ClipId> clips_in_region(std::size_t first, std::size_t end,
                                              const models::AudioRegion& region) const;
  std::vector<Operation> gap_shift(models::TrackId track, double gap_start, double gap_end) const;
  std::string compact_text_of_file(const std::filesystem::path& path) const;
  // The operations that remove the sorted, separate spans `cuts` from every track's clips and
  // from the chapters, closing them up; new edges fade for `edge_fade`.
  std::vector<Operation> closing_cuts(const std::vector<models::AudioRegion>& cuts,
                                      double edge_fade);

  OperationController operations_;
  std::optional<RecordingInfo> recording_;
  std::vector<models::Clip> clipboard_;
  std::optional<SelectionExtent> selection_extent_;
  RecentProjectController recent_projects_;
  std::optional<UpdateController> update_controller_;

  // The compact text of the file last compared with, kept while the file is unchanged on disk,
  // so that the periodic change check does not parse the same file again and again.
  struct FileSnapshot {
    std::filesystem::path path;
    std::string identity;
    std::string compact_text;
  };
  mutable std::optional<FileSnapshot> compared_file_;
};

}  // namespace kelto::controllers
