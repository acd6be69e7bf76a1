#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kelto/models/chapter.h"
#include "kelto/models/clip.h"
#include "kelto/models/ids.h"
#include "kelto/models/plugin_slot.h"
#include "kelto/models/project.h"
#include "kelto/models/track.h"

namespace kelto::models {

// The channel that owns a slot array: the master or one track.
struct PluginSlotOwner {
  std::optional<TrackId> track;  // none: the master

  static PluginSlotOwner master() { return {}; }
  static PluginSlotOwner of_track(TrackId id) { return {id}; }
};

// What mounting a plugin did: the new slot's id and the slot it replaced, if any.
struct MountedPlugin {
  PluginSlotId id{};
  std::optional<PluginSlotId> replaced{};

  friend bool operator==(const MountedPlugin&, const MountedPlugin&) = default;
};

// Everything a project file holds; the derived indexes of DataSource are rebuilt from it.
struct StoredProject {
  std::int64_t version = 1;
  Project project{};
  std::map<TrackId, Track> tracks{};
  std::map<ClipId, Clip> clips{};
  std::map<ChapterId, Chapter> chapters{};
  std::map<PluginSlotId, PluginSlot> plugin_slots{};
  std::vector<TrackId> track_order{};
  std::uint64_t increasing_number = 0;

  friend bool operator==(const StoredProject&, const StoredProject&) = default;
};

// The container of one project: its records, the identifier counter, and the indexes kept in
// step with them. Used from the UI thread only. Lookups of unknown ids answer none and change
// nothing. The primitives here are not undoable; the operation executor wraps them.
class DataSource {
 public:
  static constexpr std::int64_t current_version = 1;

  // A new, untitled project: one track, id 1, selected and armed; the counter at 1.
  static DataSource new_project();
  // Installs stored content and rebuilds every index from it. An empty track order is rebuilt
  // from the tracks in ascending id order; a stored one is used unchanged.
  static DataSource restore(StoredProject stored);

  const StoredProject& stored() const { return stored_; }
  std::int64_t version() const { return stored_.version; }
  const Project& project() const { return stored_.project; }
  Project& project() { return stored_.project; }
  const std::map<TrackId, Track>& tracks() const { return stored_.tracks; }
  const std::map<ClipId, Clip>& clips() const { return stored_.clips; }
  const std::map<ChapterId, Chapter>& chapters() const { return stored_.chapters; }
  const std::map<PluginSlotId, PluginSlot>& plugin_slots() const { return stored_.plugin_slots; }
  const std::vector<TrackId>& track_order() const { return stored_.track_order; }
  const std::map<TrackId, std::size_t>& track_id_index() const { return track_id_index_; }
  const std::vector<ChapterId>& chapter_order() const { return chapter_order_; }
  // The clips of each track in the order they were added to it; tracks without clips are absent.
  const std::map<TrackId, std::vector<ClipId>>& track_clip_map() const { return track_clip_map_; }
  std::uint64_t increasing_number() const { return stored_.increasing_number; }

  // Advances the identifier counter and answers the new value as an id of the given kind.
  template <typename IdType>
  IdType next_id() {
    return IdType{++stored_.increasing_number};
  }
  PluginSlotId get_next_plugin_slot_id() { return next_id<PluginSlotId>(); }

  const Track* get_track(TrackId id) const;
  Track* get_track(TrackId id);
  const Clip* get_clip(ClipId id) const;
  Clip* get_clip(ClipId id);
  const Chapter* get_chapter(ChapterId id) const;
  Chapter* get_chapter(ChapterId id);
  const PluginSlot* get_plugin_slot(PluginSlotId id) const;
  PluginSlot* get_plugin_slot(PluginSlotId id);

  // Selected clips in id order.
  std::vector<const Clip*> get_all_selected_clips() const;
  // The track's clips, in its list order, whose track region strictly intersects `region`.
  std::vector<const Clip*> filter_clips_by_region(TrackId track, const AudioRegion& region) const;
  // The distinct audio buffer ids that clips refer to, in no particular order.
  std::vector<std::string> get_audio_buffer_list() const;

  // Inserts the track at `index` (clamped to the track count), replacing a track with the same
  // id. The first track of an empty project becomes selected and armed.
  void add_track_at_index(Track track, std::size_t index);
  // Exchanges two positions of the track order; does nothing unless both exist.
  void swap_tracks(std::size_t i, std::size_t j);
  // Removes the track at `index`, handing its selection and arming to the track that takes its
  // place. Answers the removed track with both flags cleared; its clips and slots stay.
  std::optional<Track> delete_track_at_index(std::size_t index);
  std::vector<TrackState> update_track(TrackId id, const std::vector<TrackState>& states);

  // Inserts or replaces the clip and appends its id to its track's clip list.
  void add_clip(Clip clip);
  // Answers the removed clip with its selection and recording flags cleared.
  std::optional<Clip> delete_clip(ClipId id);
  // Moves the clip to the end of another track's clip list; answers its previous track.
  std::optional<TrackId> move_clip(ClipId id, TrackId track);
  std::vector<ClipState> update_clip(ClipId id, const std::vector<ClipState>& states);

  // Inserts or replaces the chapter; answers the chapter it replaced.
  std::optional<Chapter> add_chapter(Chapter chapter);
  // Answers the removed chapter, not selected.
  std::optional<Chapter> delete_chapter(ChapterId id);
  std::vector<ChapterState> update_chapter(ChapterId id, const std::vector<ChapterState>& states);

  std::vector<ProjectState> update_project(const std::vector<ProjectState>& states);

  // The owner's four positions; none for an unknown track.
  const PluginSlotArray* get_plugin_slots(PluginSlotOwner owner) const;
  std::optional<PluginSlotId> get_plugin_slot_id(PluginSlotOwner owner, std::size_t index) const;
  // Stores a new slot record at the position. The counter advances even when the owner is
  // unknown or the index is above 3, which answer none.
  std::optional<MountedPlugin> mount_plugin(PluginSlotOwner owner, std::size_t index,
                                            std::string description_id, std::string name,
                                            std::vector<std::uint8_t> state);
  // Empties the position and deletes the record it named; answers that record's id.
  std::optional<PluginSlotId> unmount_plugin(PluginSlotOwner owner, std::size_t index);
  // Exchanges two positions, also across owners; nothing happens when either does not exist.
  void swap_plugins(PluginSlotOwner owner_a, std::size_t index_a, PluginSlotOwner owner_b,
                    std::size_t index_b);

  void reset_track_order();
  void reset_track_id_index();
  void reset_chapter_order();
  void reset_clip_id_for_track();

  friend bool operator==(const DataSource&, const DataSource&) = default;

 private:
  PluginSlotArray* mutable_plugin_slots(PluginSlotOwner owner);
  void remove_from_track_clip_list(TrackId track, ClipId clip);

  StoredProject stored_;
  std::map<TrackId, std::size_t> track_id_index_;
  std::vector<ChapterId> chapter_order_;
  std::map<TrackId, std::vector<ClipId>> track_clip_map_;
};

}  // namespace kelto::models
