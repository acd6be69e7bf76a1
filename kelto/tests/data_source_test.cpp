/*
 * Checks the project's data store directly: tracks, clips, chapters, plugin slots and project
 * settings. Tests take ids from a counter shared by the record kinds, change records through the
 * store, and then compare both the records and the order lists and maps kept beside them. Updates
 * answer the values they replaced and deletions the removed record, which gives a caller what it
 * needs to reverse them. Lookups and edits with an unknown id answer with an empty result.
 */
#include "kelto/models/data_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelto::models {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Takes an id but does not add the clip, so a test can create clips in one order and add them in
// another to tell id order from addition order.
Clip make_clip(DataSource& data, TrackId track, AudioRegion region, std::string audio = "a.wav") {
  return Clip{.id = data.next_id<ClipId>(),
              .track_id = track,
              .source_audio_id = std::move(audio),
              .source_audio_duration = 100,
              .source_region = region,
              .track_region = region};
}

TrackId add_track(DataSource& data) {
  const auto id = data.next_id<TrackId>();
  // Inserting at the current size appends the track, so positions follow the order of the calls.
  data.add_track_at_index(Track{.id = id}, data.track_order().size());
  return id;
}

// Keeps the order of the input, so comparing the result also checks how the query sorts its clips.
std::vector<std::uint64_t> ids_of(const std::vector<const Clip*>& clips) {
  std::vector<std::uint64_t> ids;
  for (const Clip* clip : clips) {
    ids.push_back(clip->id.value);
  }
  return ids;
}

TEST(DataSource, NewProjectHasOneSelectedArmedTrackAndCounterAtOne) {
  DataSource data = DataSource::new_project();
  ASSERT_EQ(data.track_order(), std::vector<TrackId>{TrackId{1}});
  const Track* track = data.get_track(TrackId{1});
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->name, "Untitled Track");
  EXPECT_TRUE(track->is_selected);
  EXPECT_TRUE(track->is_armed_for_recording);
  EXPECT_EQ(track->input_gain, 1.0);
  EXPECT_EQ(track->output_gain, 1.0);
  EXPECT_EQ(data.version(), 1);
  // The counter is the last number handed out. Track 1 has used it, so the next id of another kind
  // is 2 and not 1.
  EXPECT_EQ(data.increasing_number(), 1u);
  EXPECT_EQ(data.next_id<ClipId>(), ClipId{2});
}

TEST(DataSource, FirstTrackOfAnEmptyProjectBecomesSelectedAndArmed) {
  DataSource data = DataSource::new_project();
  // The rule depends on the track list being empty, not on the project being new, so it applies
  // again after the last track is deleted. A second track then gets neither flag.
  data.delete_track_at_index(0);
  ASSERT_TRUE(data.tracks().empty());
  const TrackId id = add_track(data);
  EXPECT_TRUE(data.get_track(id)->is_selected);
  EXPECT_TRUE(data.get_track(id)->is_armed_for_recording);
  const TrackId second = add_track(data);
  EXPECT_FALSE(data.get_track(second)->is_selected);
}

TEST(DataSource, DeletingTheSelectedArmedLastTrackHandsBothFlagsToTheNewLast) {
  DataSource data = DataSource::new_project();  // track 1 selected and armed
  const TrackId second = add_track(data);
  const TrackId third = add_track(data);
  // Swapping positions 0 and 2 turns the order 1, 2, 3 into 3, 2, 1 and updates the index of
  // positions as well.
  data.swap_tracks(0, 2);  // order 3, 2, 1: the flagged track is last
  ASSERT_EQ(data.track_id_index().at(TrackId{1}), 2u);

  // Removing track 1 leaves 3, 2. The flags go to track 2, now last, and the returned record no
  // longer carries them, so the selection exists once only.
  const auto removed = data.delete_track_at_index(2);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->id, TrackId{1});
  EXPECT_FALSE(removed->is_selected);
  EXPECT_FALSE(removed->is_armed_for_recording);
  EXPECT_TRUE(data.get_track(second)->is_selected);
  EXPECT_TRUE(data.get_track(second)->is_armed_for_recording);
  EXPECT_FALSE(data.get_track(third)->is_selected);
  EXPECT_EQ(data.track_id_index().at(second), 1u);
}

TEST(DataSource, DeletingAnUnflaggedTrackLeavesFlagsAndTheLastTrackLeavesNone) {
  DataSource data = DataSource::new_project();
  const TrackId second = add_track(data);
  data.get_track(second)->is_mute = true;
  const auto removed = data.delete_track_at_index(1);
  ASSERT_TRUE(removed.has_value());
  EXPECT_TRUE(removed->is_mute);  // mute and solo travel with the track
  EXPECT_TRUE(data.get_track(TrackId{1})->is_selected);

  // No track remains to receive the flags. The position index must be empty too, and deleting from
  // an empty list answers nothing.
  data.delete_track_at_index(0);
  EXPECT_TRUE(data.tracks().empty());
  EXPECT_TRUE(data.track_id_index().empty());
  EXPECT_FALSE(data.delete_track_at_index(0).has_value());
}

TEST(DataSource, ClipsKeepPerTrackListsInAdditionOrder) {
  DataSource data = DataSource::new_project();
  const TrackId t1{1};
  const TrackId t2 = add_track(data);
  const Clip a = make_clip(data, t1, {0, 5});
  const Clip b = make_clip(data, t2, {0, 5});
  const Clip c = make_clip(data, t1, {5, 10});
  // Added in reverse id order, so the list c, a can only come from the order of addition.
  data.add_clip(c);
  data.add_clip(b);
  data.add_clip(a);
  EXPECT_THAT(data.track_clip_map().at(t1), ElementsAre(c.id, a.id));

  // A move answers the track the clip came from and appends the clip to the target's list, behind
  // b.
  EXPECT_EQ(data.move_clip(c.id, t2), t1);
  EXPECT_THAT(data.track_clip_map().at(t2), ElementsAre(b.id, c.id));
  EXPECT_THAT(data.track_clip_map().at(t1), ElementsAre(a.id));
  EXPECT_EQ(data.get_clip(c.id)->track_id, t2);

  // Selection does not travel with a deleted clip, so the returned record has the flag cleared.
  data.get_clip(a.id)->is_selected = true;
  const auto removed = data.delete_clip(a.id);
  ASSERT_TRUE(removed.has_value());
  EXPECT_FALSE(removed->is_selected);
  // Once a track has no clips its map entry is gone, not left as an empty list. Code that reads
  // this map must expect a missing key.
  EXPECT_EQ(data.track_clip_map().count(t1), 0u);
}

TEST(DataSource, FilterClipsByRegionIsStrictAndInListOrder) {
  DataSource data = DataSource::new_project();
  const TrackId t1{1};
  const Clip late = make_clip(data, t1, {10, 20});
  const Clip early = make_clip(data, t1, {0, 5});
  const Clip middle = make_clip(data, t1, {5, 10});
  data.add_clip(late);
  data.add_clip(early);
  data.add_clip(middle);
  // The region 4..11 overlaps 10..20 and 0..5 by one second each and contains 5..10. The answer
  // follows the track's list, not time or id.
  EXPECT_EQ(ids_of(data.filter_clips_by_region(t1, {4, 11})),
            (std::vector<std::uint64_t>{late.id.value, early.id.value, middle.id.value}));
  // Both neighbours only touch this region at an edge, so they are left out.
  EXPECT_EQ(ids_of(data.filter_clips_by_region(t1, {5, 10})),
            (std::vector<std::uint64_t>{middle.id.value}));
  EXPECT_TRUE(data.filter_clips_by_region(TrackId{999}, {0, 100}).empty());
}

TEST(DataSource, SelectedClipsAndAudioBufferList) {
  DataSource data = DataSource::new_project();
  Clip a = make_clip(data, TrackId{1}, {0, 1}, "x.wav");
  Clip b = make_clip(data, TrackId{1}, {1, 2}, "y.mp3");
  Clip c = make_clip(data, TrackId{1}, {2, 3}, "x.wav");
  b.is_selected = c.is_selected = true;
  data.add_clip(c);
  data.add_clip(b);
  data.add_clip(a);
  // Selected clips come in id order, unlike the per-track lists: c was added first but is answered
  // after b.
  EXPECT_EQ(ids_of(data.get_all_selected_clips()),
            (std::vector<std::uint64_t>{b.id.value, c.id.value}));
  // The audio list names each source once, though two clips use x.wav, and includes the unselected
  // clip's source.
  EXPECT_THAT(data.get_audio_buffer_list(), UnorderedElementsAre("x.wav", "y.mp3"));
}

TEST(DataSource, ChapterOrderSortsByTimeThenId) {
  DataSource data = DataSource::new_project();
  const ChapterId a = data.next_id<ChapterId>();
  const ChapterId b = data.next_id<ChapterId>();
  const ChapterId c = data.next_id<ChapterId>();
  data.add_chapter(Chapter{.id = c, .from_sec = 5});
  data.add_chapter(Chapter{.id = b, .from_sec = 5});
  data.add_chapter(Chapter{.id = a, .from_sec = 9});
  // The chapters b and c both start at 5, so the smaller id goes first even though c was added
  // before it.
  EXPECT_THAT(data.chapter_order(), ElementsAre(b, c, a));

  // Changing the start time re-sorts the chapters at once, and the inverse carries the old time,
  // 9.
  const auto inverse = data.update_chapter(a, {chapter_state::FromSec{1}});
  EXPECT_THAT(data.chapter_order(), ElementsAre(a, b, c));
  EXPECT_EQ(inverse, std::vector<ChapterState>{chapter_state::FromSec{9}});

  data.get_chapter(b)->is_selected = true;
  const auto removed = data.delete_chapter(b);
  ASSERT_TRUE(removed.has_value());
  EXPECT_FALSE(removed->is_selected);
  EXPECT_THAT(data.chapter_order(), ElementsAre(a, c));
}

TEST(DataSource, UpdatesAnswerPreviousValuesInOrderAndNothingForUnknownIds) {
  DataSource data = DataSource::new_project();
  const Clip clip = make_clip(data, TrackId{1}, {0, 5});
  data.add_clip(clip);
  const auto inverse =
      data.update_clip(clip.id, {clip_state::FadeInDuration{1}, clip_state::FadeInDuration{2},
                                 clip_state::TrackRegion{{1, 6}}});
  // Previous values are listed in the order the changes were applied. To reverse the update they
  // must be applied from last to first: going forward would leave the fade at 1 instead of the
  // default.
  EXPECT_EQ(inverse, (std::vector<ClipState>{clip_state::FadeInDuration{default_fade_duration},
                                             clip_state::FadeInDuration{1},
                                             clip_state::TrackRegion{{0, 5}}}));
  EXPECT_EQ(data.get_clip(clip.id)->fade_in_duration, 2);

  // Copies the whole store, so the last check also catches a stray change to an order list or the
  // counter.
  const DataSource before = data;
  EXPECT_TRUE(data.update_clip(ClipId{999}, {clip_state::FadeInDuration{1}}).empty());
  EXPECT_TRUE(data.update_track(TrackId{999}, {track_state::Name{"x"}}).empty());
  EXPECT_TRUE(data.update_chapter(ChapterId{999}, {chapter_state::Title{"x"}}).empty());
  EXPECT_FALSE(data.delete_clip(ClipId{999}).has_value());
  EXPECT_FALSE(data.move_clip(ClipId{999}, TrackId{1}).has_value());
  EXPECT_FALSE(data.delete_chapter(ChapterId{999}).has_value());
  EXPECT_EQ(data.get_track(TrackId{999}), nullptr);
  EXPECT_EQ(data, before);
}

TEST(DataSource, ProjectSettersClampGainAndZoom) {
  struct Case {
    double zoom, stored_zoom, gain, stored_gain;
  };
  // Zoom is held within 0.25 to 24000 and gain within 0 to 1, and the last row shows values in
  // range stored unchanged.
  const Case cases[] = {
      {0.1, 0.25, 1.5, 1.0},
      {100000, 24000.0, -0.5, 0.0},
      {48, 48, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    Project project;
    project.set_pixels_per_second(c.zoom);
    project.set_master_gain(c.gain);
    EXPECT_EQ(project.pixels_per_second(), c.stored_zoom);
    EXPECT_EQ(project.master_gain(), c.stored_gain);
  }
  DataSource data = DataSource::new_project();
  // Updates go through the same clamp: 3.0 is stored as 1.0, and the inverse reports the value
  // held before, also 1.0.
  const auto inverse = data.update_project({project_state::MasterGain{3.0}});
  EXPECT_EQ(data.project().master_gain(), 1.0);
  EXPECT_EQ(inverse, std::vector<ProjectState>{project_state::MasterGain{1.0}});
}

TEST(DataSource, MountingIntoAnOccupiedPositionReplacesTheRecord) {
  DataSource data = DataSource::new_project();
  const auto owner = PluginSlotOwner::of_track(TrackId{1});
  const auto first = data.mount_plugin(owner, 2, "HalvoryFX:Gain", "Gain", {1, 2});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->replaced, std::nullopt);
  // Mounting on an occupied position deletes the old record instead of leaving it without an
  // owner, and reports its id to the caller.
  const auto second = data.mount_plugin(owner, 2, "HalvoryFX:Limiter", "Limiter", {});
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->replaced, first->id);
  EXPECT_EQ(data.get_plugin_slot(first->id), nullptr);
  EXPECT_EQ(data.get_plugin_slot_id(owner, 2), second->id);
  EXPECT_EQ(data.get_plugin_slot(second->id)->plugin_name, "Limiter");
  EXPECT_FALSE(data.get_plugin_slot(second->id)->is_bypassed);
}

TEST(DataSource, MountFailsForUnknownOwnersButStillAdvancesTheCounter) {
  DataSource data = DataSource::new_project();
  const auto counter = data.increasing_number();
  EXPECT_FALSE(data.mount_plugin(PluginSlotOwner::of_track(TrackId{77}), 0, "d", "n", {}));
  // The master owner exists, but position 4 lies past its last slot, so this fails on the position
  // where the mount above fails on the track.
  EXPECT_FALSE(data.mount_plugin(PluginSlotOwner::master(), 4, "d", "n", {}));
  // Each failed mount still uses up a number, so the counter rises by 2 although no slot record is
  // stored.
  EXPECT_EQ(data.increasing_number(), counter + 2);
  EXPECT_TRUE(data.plugin_slots().empty());
  EXPECT_EQ(data.get_plugin_slots(PluginSlotOwner::of_track(TrackId{77})), nullptr);
  EXPECT_EQ(data.get_plugin_slot_id(PluginSlotOwner::master(), 9), std::nullopt);
}

TEST(DataSource, SwapAndUnmountPluginsAcrossOwners) {
  DataSource data = DataSource::new_project();
  const auto track = PluginSlotOwner::of_track(TrackId{1});
  const auto master = PluginSlotOwner::master();
  const auto mounted = data.mount_plugin(track, 0, "d", "n", {});
  // Swapping with an empty position amounts to a move: the track's slot becomes empty and the
  // master's holds the same plugin id.
  data.swap_plugins(track, 0, master, 3);
  EXPECT_EQ(data.get_plugin_slot_id(track, 0), std::nullopt);
  EXPECT_EQ(data.get_plugin_slot_id(master, 3), mounted->id);

  data.swap_plugins(master, 3, PluginSlotOwner::of_track(TrackId{77}), 0);  // unknown: nothing
  EXPECT_EQ(data.get_plugin_slot_id(master, 3), mounted->id);

  // Unmounting answers the id it removed and erases the record, so a repeat finds nothing.
  EXPECT_EQ(data.unmount_plugin(master, 3), mounted->id);
  EXPECT_EQ(data.unmount_plugin(master, 3), std::nullopt);
  EXPECT_TRUE(data.plugin_slots().empty());
}

TEST(DataSource, RestoreRebuildsEveryIndex) {
  StoredProject stored;
  stored.tracks.emplace(TrackId{7}, Track{.id = TrackId{7}});
  stored.tracks.emplace(TrackId{3}, Track{.id = TrackId{3}});
  stored.clips.emplace(ClipId{9}, Clip{.id = ClipId{9}, .track_id = TrackId{7}});
  stored.clips.emplace(ClipId{4}, Clip{.id = ClipId{4}, .track_id = TrackId{7}});
  stored.chapters.emplace(ChapterId{5}, Chapter{.id = ChapterId{5}, .from_sec = 2});
  stored.chapters.emplace(ChapterId{6}, Chapter{.id = ChapterId{6}, .from_sec = 1});
  // Equal to the highest id stored above, so numbers handed out after a restore cannot collide
  // with existing records.
  stored.increasing_number = 9;

  DataSource data = DataSource::restore(stored);
  // No track order is stored yet, so tracks fall back to id order. Clips within a track are listed
  // by id as well, while chapters are sorted by start time.
  EXPECT_THAT(data.track_order(), ElementsAre(TrackId{3}, TrackId{7}));
  EXPECT_EQ(data.track_id_index().at(TrackId{7}), 1u);
  EXPECT_THAT(data.track_clip_map().at(TrackId{7}), ElementsAre(ClipId{4}, ClipId{9}));
  EXPECT_THAT(data.chapter_order(), ElementsAre(ChapterId{6}, ChapterId{5}));
  EXPECT_FALSE(data.get_track(TrackId{3})->is_selected);  // no first-track rule on restore

  // A stored order takes precedence over the ids.
  stored.track_order = {TrackId{7}, TrackId{3}};
  EXPECT_THAT(DataSource::restore(stored).track_order(), ElementsAre(TrackId{7}, TrackId{3}));
}

}  // namespace
}  // namespace kelto::models
