/*
 * Holds the project's records by id in stored_ and carries out the edits on them. The track index,
 * the clip list of each track and the chapter order are derived from those records; restore builds
 * them all, and the edits here refresh what they affect. Deletions answer the removed record and
 * updates the earlier values, so that a caller can put them back. Pointers from the mutable
 * getters bypass this upkeep, so a clip's track or a chapter's time must be changed through the
 * methods here.
 */
#include "kelto/models/data_source.h"

#include <algorithm>
#include <compare>
#include <unordered_set>
#include <utility>

namespace kelto::models {

namespace {

// Answers a pointer into the map or null. Its constness follows the map's, so one helper serves
// both getter overloads. The pointer holds only while the entry stays in the map.
template <typename Map, typename Key>
auto* find_in(Map& map, Key key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// A project starts with one track, which add_track_at_index selects and arms because it is the
// first.
DataSource DataSource::new_project() {
  DataSource data;
  data.add_track_at_index(Track{.id = data.next_id<TrackId>()}, 0);
  return data;
}

DataSource DataSource::restore(StoredProject stored) {
  DataSource data;
  data.stored_ = std::move(stored);
  data.reset_chapter_order();
  data.reset_clip_id_for_track();
  // Without a stored order the tracks are lined up by id. A stored order is kept, and only the
  // reverse index is built from it.
  if (data.stored_.track_order.empty()) {
    data.reset_track_order();
  } else {
    data.reset_track_id_index();
  }
  return data;
}

const Track* DataSource::get_track(TrackId id) const {
  return find_in(stored_.tracks, id);
}
Track* DataSource::get_track(TrackId id) {
  return find_in(stored_.tracks, id);
}
const Clip* DataSource::get_clip(ClipId id) const {
  return find_in(stored_.clips, id);
}
Clip* DataSource::get_clip(ClipId id) {
  return find_in(stored_.clips, id);
}
const Chapter* DataSource::get_chapter(ChapterId id) const {
  return find_in(stored_.chapters, id);
}
Chapter* DataSource::get_chapter(ChapterId id) {
  return find_in(stored_.chapters, id);
}
const PluginSlot* DataSource::get_plugin_slot(PluginSlotId id) const {
  return find_in(stored_.plugin_slots, id);
}
PluginSlot* DataSource::get_plugin_slot(PluginSlotId id) {
  return find_in(stored_.plugin_slots, id);
}

// The pointers lead into stored_.clips, so they must not be kept across a deletion.
std::vector<const Clip*> DataSource::get_all_selected_clips() const {
  std::vector<const Clip*> selected;
  for (const auto& [id, clip] : stored_.clips) {
    // A deleted track's clips stay stored for its undo, out of every selection.
    if (clip.is_selected && stored_.tracks.count(clip.track_id) != 0) {
      selected.push_back(&clip);
    }
  }
  return selected;
}

std::vector<const Clip*> DataSource::filter_clips_by_region(TrackId track,
                                                            const AudioRegion& region) const {
  std::vector<const Clip*> found;
  // A track without clips usually has no list at all, since removing the last clip drops its
  // entry.
  const auto* clip_ids = find_in(track_clip_map_, track);
  if (clip_ids == nullptr) {
    return found;
  }
  for (ClipId id : *clip_ids) {
    const Clip* clip = get_clip(id);
    if (clip != nullptr && clip->track_region.intersects(region)) {
      found.push_back(clip);
    }
  }
  return found;
}

std::vector<std::string> DataSource::get_audio_buffer_list() const {
  // Several clips can share one source, so the set names each source once. The order of the answer
  // is unspecified.
  std::unordered_set<std::string> distinct;
  for (const auto& [id, clip] : stored_.clips) {
    distinct.insert(clip.source_audio_id);
  }
  return {distinct.begin(), distinct.end()};
}

void DataSource::add_track_at_index(Track track, std::size_t index) {
  // The first track takes both roles, so that a project with tracks starts out with one selected
  // and armed.
  if (stored_.tracks.empty()) {
    track.is_selected = true;
    track.is_armed_for_recording = true;
  }
  // A position past the end appends: 99 with three tracks becomes 3.
  index = std::min(index, stored_.track_order.size());
  stored_.track_order.insert(stored_.track_order.begin() + static_cast<std::ptrdiff_t>(index),
                             track.id);
  // Must come after the insertion into the order, which still reads the id from `track` before it
  // is moved away.
  stored_.tracks.insert_or_assign(track.id, std::move(track));
  reset_track_id_index();
}

void DataSource::swap_tracks(std::size_t i, std::size_t j) {
  auto& order = stored_.track_order;
  if (i >= order.size() || j >= order.size()) {
    return;
  }
  std::swap(order[i], order[j]);
  reset_track_id_index();
}

// The track's clips stay in stored_.clips and in track_clip_map_, so adding the track again under
// the same id brings them back with it.
std::optional<Track> DataSource::delete_track_at_index(std::size_t index) {
  auto& order = stored_.track_order;
  if (index >= order.size()) {
    return std::nullopt;
  }
  const TrackId id = order[index];
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(index));
  auto node = stored_.tracks.extract(id);
  if (node.empty()) {
    reset_track_id_index();
    return std::nullopt;
  }
  Track removed = std::move(node.mapped());
  const std::size_t remaining = order.size();
  if (remaining > 0 && (removed.is_selected || removed.is_armed_for_recording)) {
    // Selection and arming pass to a neighbour so that they are not lost. The next track has
    // already moved into the gap; if the last was deleted, the one before it inherits. With three
    // tracks, deleting position 2 leaves two and picks position 1.
    const std::size_t heir_index = index == remaining ? index - 1 : index;
    if (Track* heir = get_track(order[heir_index])) {
      // The heir keeps a flag it already has, since the selected and the armed track can be two
      // different ones.
      heir->is_selected = heir->is_selected || removed.is_selected;
      heir->is_armed_for_recording = heir->is_armed_for_recording || removed.is_armed_for_recording;
    }
  }
  reset_track_id_index();
  removed.reset_status();
  return removed;
}

std::vector<TrackState> DataSource::update_track(TrackId id,
                                                 const std::vector<TrackState>& states) {
  // An unknown id answers an empty list, so nothing is there to revert.
  Track* track = get_track(id);
  return track == nullptr ? std::vector<TrackState>{} : track->apply(states);
}

// Expects an id that is not stored yet: the record would be replaced, but the id would be listed a
// second time. Both ids are copied first because the clip is moved from.
void DataSource::add_clip(Clip clip) {
  const ClipId id = clip.id;
  const TrackId track = clip.track_id;
  stored_.clips.insert_or_assign(id, std::move(clip));
  track_clip_map_[track].push_back(id);
}

std::optional<Clip> DataSource::delete_clip(ClipId id) {
  auto node = stored_.clips.extract(id);
  if (node.empty()) {
    return std::nullopt;
  }
  Clip removed = std::move(node.mapped());
  // Finds the list through the clip's own track_id, which is why that member must change only
  // together with the lists, as in move_clip.
  remove_from_track_clip_list(removed.track_id, id);
  removed.reset_status();
  return removed;
}

// Answers the track the clip came from, for moving it back. The target is not checked for
// existence, and the clip goes to the end of its list.
std::optional<TrackId> DataSource::move_clip(ClipId id, TrackId track) {
  Clip* clip = get_clip(id);
  if (clip == nullptr) {
    return std::nullopt;
  }
  const TrackId previous = std::exchange(clip->track_id, track);
  remove_from_track_clip_list(previous, id);
  track_clip_map_[track].push_back(id);
  return previous;
}

std::vector<ClipState> DataSource::update_clip(ClipId id, const std::vector<ClipState>& states) {
  Clip* clip = get_clip(id);
  return clip == nullptr ? std::vector<ClipState>{} : clip->apply(states);
}

std::optional<Chapter> DataSource::add_chapter(Chapter chapter) {
  std::optional<Chapter> replaced;
  const ChapterId id = chapter.id;
  // try_emplace leaves its argument untouched when the id exists, so `chapter` is still whole for
  // the exchange below.
  auto [it, inserted] = stored_.chapters.try_emplace(id, std::move(chapter));
  if (!inserted) {
    replaced = std::exchange(it->second, std::move(chapter));
  }
  reset_chapter_order();
  return replaced;
}

std::optional<Chapter> DataSource::delete_chapter(ChapterId id) {
  auto node = stored_.chapters.extract(id);
  if (node.empty()) {
    return std::nullopt;
  }
  reset_chapter_order();
  Chapter removed = std::move(node.mapped());
  removed.reset_status();
  return removed;
}

std::vector<ChapterState> DataSource::update_chapter(ChapterId id,
                                                     const std::vector<ChapterState>& states) {
  Chapter* chapter = get_chapter(id);
  if (chapter == nullptr) {
    return {};
  }
  std::vector<ChapterState> previous = chapter->apply(states);
  // A new start time can change the position, so the order is sorted again after every update,
  // title changes included.
  reset_chapter_order();
  return previous;
}

std::vector<ProjectState> DataSource::update_project(const std::vector<ProjectState>& states) {
  return stored_.project.apply(states);
}

// An owner without a track means the project's master slots; null is answered only for a track
// that does not exist.
const PluginSlotArray* DataSource::get_plugin_slots(PluginSlotOwner owner) const {
  if (!owner.track) {
    return &stored_.project.master_plugin_slots();
  }
  const Track* track = get_track(*owner.track);
  return track == nullptr ? nullptr : &track->plugin_slots;
}

PluginSlotArray* DataSource::mutable_plugin_slots(PluginSlotOwner owner) {
  // Reuses the const lookup. Casting the constness away is valid because this method runs on a
  // non-const object.
  return const_cast<PluginSlotArray*>(std::as_const(*this).get_plugin_slots(owner));
}

// None stands both for an empty slot and for an owner or index that does not exist.
std::optional<PluginSlotId> DataSource::get_plugin_slot_id(PluginSlotOwner owner,
                                                           std::size_t index) const {
  const PluginSlotArray* slots = get_plugin_slots(owner);
  if (slots == nullptr || index >= slots->size()) {
    return std::nullopt;
  }
  return (*slots)[index];
}

std::optional<MountedPlugin> DataSource::mount_plugin(PluginSlotOwner owner, std::size_t index,
                                                      std::string description_id, std::string name,
                                                      std::vector<std::uint8_t> state) {
  const PluginSlotId id = get_next_plugin_slot_id();
  PluginSlotArray* slots = mutable_plugin_slots(owner);
  if (slots == nullptr || index >= slots->size()) {
    return std::nullopt;
  }
  // The new id must differ from the old one, or the erase below would remove the record just
  // stored. The old id is answered so that the caller knows what was displaced.
  const std::optional<PluginSlotId> replaced = std::exchange((*slots)[index], id);
  stored_.plugin_slots.insert_or_assign(
      id, PluginSlot{id, std::move(description_id), std::move(name), std::move(state), false});
  if (replaced) {
    stored_.plugin_slots.erase(*replaced);
  }
  return MountedPlugin{id, replaced};
}

std::optional<PluginSlotId> DataSource::unmount_plugin(PluginSlotOwner owner, std::size_t index) {
  PluginSlotArray* slots = mutable_plugin_slots(owner);
  if (slots == nullptr || index >= slots->size()) {
    return std::nullopt;
  }
  // Clears the slot but does not close the gap, so the other plugins keep their index.
  const std::optional<PluginSlotId> removed = std::exchange((*slots)[index], std::nullopt);
  if (removed) {
    stored_.plugin_slots.erase(*removed);
  }
  return removed;
}

// Exchanges only the ids; the plugin records stay where they are. The slots may belong to
// different owners, and swapping with an empty slot moves a plugin. If either slot does not exist,
// nothing changes.
void DataSource::swap_plugins(PluginSlotOwner owner_a, std::size_t index_a, PluginSlotOwner owner_b,
                              std::size_t index_b) {
  PluginSlotArray* slots_a = mutable_plugin_slots(owner_a);
  PluginSlotArray* slots_b = mutable_plugin_slots(owner_b);
  if (slots_a == nullptr || slots_b == nullptr || index_a >= slots_a->size() ||
      index_b >= slots_b->size()) {
    return;
  }
  std::swap((*slots_a)[index_a], (*slots_b)[index_b]);
}

void DataSource::reset_track_order() {
  stored_.track_order.clear();
  for (const auto& [id, track] : stored_.tracks) {
    stored_.track_order.push_back(id);
  }
  reset_track_id_index();
}

// Rebuilt as a whole, because inserting or deleting a track shifts the position of each one behind
// it.
void DataSource::reset_track_id_index() {
  track_id_index_.clear();
  for (std::size_t i = 0; i < stored_.track_order.size(); ++i) {
    track_id_index_[stored_.track_order[i]] = i;
  }
}

// Start times 5, 2 and 5 for ids 1, 2 and 3 give the order 2, 1, 3.
void DataSource::reset_chapter_order() {
  chapter_order_.clear();
  for (const auto& [id, chapter] : stored_.chapters) {
    chapter_order_.push_back(id);
  }
  // The map iterates in id order, so a stable sort keeps equal times in id order. The weak
  // order keeps the sort well defined should a time ever be NaN.
  std::stable_sort(chapter_order_.begin(), chapter_order_.end(), [this](ChapterId a, ChapterId b) {
    return std::weak_order(stored_.chapters.at(a).from_sec, stored_.chapters.at(b).from_sec) < 0;
  });
}

// Lists the clips of a track by id, whereas later additions and moves append, so no code should
// rely on an order within a list.
void DataSource::reset_clip_id_for_track() {
  track_clip_map_.clear();
  for (const auto& [id, clip] : stored_.clips) {
    track_clip_map_[clip.track_id].push_back(id);
  }
}

void DataSource::remove_from_track_clip_list(TrackId track, ClipId clip) {
  auto list = track_clip_map_.find(track);
  if (list == track_clip_map_.end()) {
    return;
  }
  auto& ids = list->second;
  if (auto it = std::find(ids.begin(), ids.end(), clip); it != ids.end()) {
    ids.erase(it);
  }
  // Dropped so that emptied tracks leave no entry behind. `ids` refers into that entry and must
  // not be used afterwards.
  if (ids.empty()) {
    track_clip_map_.erase(list);
  }
}

}  // namespace kelto::models
