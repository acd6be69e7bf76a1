/*
 * Drives the clip operations of ProjectController and checks the resulting regions, fades,
 * selection and clipboard. The tests share one fixture, built anew for each of them, which holds
 * the controller and helpers that add clips, set the selection and read clips back from the data
 * source. The usual course is to add clips, keep their ids, run one operation, compare, and then
 * call undo to show that the operation went into the history as a single step. Ids come from the
 * data source's rising counter, so a test reads it straight after the call that created the clip.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {
namespace {

using models::AudioRegion;
using models::Clip;
using models::ClipId;
using models::TrackId;

class ClipEditing : public ::testing::Test {
 protected:
  // Adds a clip of a 100 s file playing `region` from the same time of the file.
  ClipId add(AudioRegion region, std::size_t position = 0) {
    // The position must name an existing track, because the optional is dereferenced unchecked;
    // tests using position 1 or 2 call add_track first.
    controller.add_clip(*controller.track_id_at_index(position), "voice.wav", 100, region, region);
    // The counter holds the id handed out last, which is the new clip's as long as nothing else
    // has taken an id since.
    return ClipId{controller.data_source().increasing_number()};
  }
  // Both region helpers dereference the lookup, so the clip must exist; a clip that may be gone is
  // asked for with exists().
  AudioRegion track_region(ClipId id) { return controller.get_clip(id)->track_region; }
  AudioRegion source_region(ClipId id) { return controller.get_clip(id)->source_region; }
  bool exists(ClipId id) { return controller.get_clip(id) != nullptr; }
  std::size_t clip_count() { return controller.data_source().clips().size(); }
  // Replaces the selection rather than extending it, so an empty list clears it. The flag is
  // written directly into the stored clip, and the ids must exist.
  void select(std::initializer_list<ClipId> ids) {
    controller.deselect_all_clips();
    for (ClipId id : ids) {
      const_cast<Clip*>(controller.get_clip(id))->is_selected = true;
    }
  }
  std::vector<AudioRegion> regions_on(TrackId track) {
    std::vector<AudioRegion> regions;
    for (const auto& [id, clip] : controller.data_source().clips()) {
      if (clip.track_id == track) {
        regions.push_back(clip.track_region);
      }
    }
    // Clips do not come out in time order: the tail of a split has a later id than a clip further
    // right. Sorting by start lets tests list the expected regions from left to right.
    std::sort(regions.begin(), regions.end(),
              [](auto a, auto b) { return a.from_sec < b.from_sec; });
    return regions;
  }

  ProjectController controller;
  const TrackId first_track{1};
};

TEST_F(ClipEditing, RelinkingPointsEveryClipOfEachFileAtItsNewFileInOneUndoStep) {
  const ClipId voice_a = add({0, 4});
  const ClipId voice_b = add({6, 8});
  controller.add_clip(first_track, "bed.wav", 30, {0, 2}, {10, 12});
  const ClipId bed{controller.data_source().increasing_number()};
  // Plain auto makes a copy, so the relinking below cannot alter the state that undo is compared
  // with.
  const auto before = controller.data_source().clips();

  // The answer counts clips, not files: two clips play voice.wav and one plays bed.wav, which
  // gives 3. The regions stay as they were although the durations change, and a file that no clip
  // uses gives 0.
  EXPECT_EQ(controller.relink_audio(
                {{"voice.wav", "/moved/voice.wav", 99}, {"bed.wav", "/moved/bed.wav", 31}}),
            3u);
  EXPECT_EQ(controller.get_clip(voice_a)->source_audio_id, "/moved/voice.wav");
  EXPECT_EQ(controller.get_clip(voice_b)->source_audio_duration, 99);
  EXPECT_EQ(controller.get_clip(bed)->source_audio_id, "/moved/bed.wav");
  EXPECT_EQ(source_region(voice_b), (AudioRegion{6, 8}));

  controller.undo();
  EXPECT_EQ(controller.data_source().clips(), before);
  EXPECT_EQ(controller.relink_audio({{"gone.wav", "/x.wav", 1}}), 0u);
}

TEST_F(ClipEditing, ImportOverAShorterClipTrimsItInOneUndoStep) {
  const ClipId existing = add({0, 8});
  // The arguments after the path are the duration and the start, so 10 s placed at 5 covers 5 to
  // 15. The existing clip from 0 to 8 loses its last 3 s, in the track region and the source
  // region alike.
  const auto imported = controller.import_clip(0, "new.wav", 10, 5);
  ASSERT_TRUE(imported.has_value());
  EXPECT_EQ(imported->track_region, (AudioRegion{5, 15}));
  EXPECT_EQ(imported->source_region, (AudioRegion{0, 10}));
  EXPECT_EQ(track_region(existing), (AudioRegion{0, 5}));
  EXPECT_EQ(source_region(existing), (AudioRegion{0, 5}));

  controller.undo();
  EXPECT_FALSE(exists(imported->id));
  EXPECT_EQ(track_region(existing), (AudioRegion{0, 8}));
  // Track index 5 does not exist, so nothing is imported and the result is empty.
  EXPECT_FALSE(controller.import_clip(5, "x.wav", 1, 0).has_value());
}

TEST_F(ClipEditing, ImportInsideALongerClipSplitsIt) {
  controller.add_clip(first_track, "long.wav", 20, {0, 20}, {0, 20});
  const ClipId existing{controller.data_source().increasing_number()};
  controller.import_clip(0, "new.wav", 5, 5);
  // The imported clip covers 5 to 10 of the 20 s clip. The head keeps the old id, and the tail
  // takes its id after the imported clip, so the counter now names the tail.
  const ClipId tail{controller.data_source().increasing_number()};
  EXPECT_EQ(track_region(existing), (AudioRegion{0, 5}));
  EXPECT_EQ(controller.get_clip(existing)->fade_out_duration, 0.003);
  EXPECT_EQ(track_region(tail), (AudioRegion{10, 20}));
  EXPECT_EQ(source_region(tail), (AudioRegion{10, 20}));
}

TEST_F(ClipEditing, ClipboardCopiesSelectionAndCutDeletesIt) {
  const ClipId a = add({0, 2});
  const ClipId b = add({3, 4});
  // Selected in reverse on purpose, so that the clipboard order can only come from the ids.
  select({b, a});
  controller.copy_clips_to_clipboard(false);
  ASSERT_EQ(controller.clipboard().size(), 2u);
  EXPECT_EQ(controller.clipboard()[0].id, a);  // id order, ids kept

  // Copying an empty selection empties the clipboard, unlike copying a region that holds no clips.
  select({});
  controller.copy_clips_to_clipboard(false);
  EXPECT_FALSE(controller.can_paste());

  select({a});
  controller.copy_clips_to_clipboard(true);
  EXPECT_TRUE(controller.can_paste());
  EXPECT_FALSE(exists(a));
  controller.undo();
  EXPECT_TRUE(exists(a));
}

TEST_F(ClipEditing, RegionCopyTrimsAndAnEmptyRegionKeepsTheClipboard) {
  controller.add_track(1);
  const ClipId a = add({0, 10});
  add({2, 4}, 1);
  // The second index is an exclusive end, so only track 0 is searched. The clip from 0 to 10 is
  // copied as its part from 4 to 6.
  controller.copy_clips_in_region(0, 1, 4, 6);
  ASSERT_EQ(controller.clipboard().size(), 1u);
  const Clip& copy = controller.clipboard()[0];
  // A region copy carries id 0 instead of the clip's own id, which a copy of the selection does
  // keep.
  EXPECT_EQ(copy.id, ClipId{0});
  EXPECT_EQ(copy.track_region, (AudioRegion{4, 6}));
  EXPECT_EQ(copy.source_region, (AudioRegion{4, 6}));
  EXPECT_EQ(copy.track_id, controller.get_clip(a)->track_id);

  controller.copy_clips_in_region(0, 2, 50, 60);  // nothing there
  EXPECT_EQ(controller.clipboard().size(), 1u);
  controller.copy_clips_in_region(1, 0, 0, 60);  // end before first
  EXPECT_EQ(controller.clipboard().size(), 1u);
}

TEST_F(ClipEditing, RegionDeleteTrimsSplitsAndRemovesInOneStep) {
  controller.add_track(1);
  const ClipId spanning = add({0, 10});
  const ClipId inside = add({12, 13});
  const ClipId overlapping = add({14, 20});
  const ClipId other_track = add({0, 20}, 1);
  // On track 0 the range 5 to 15 shortens 0-10 to 0-5, removes 12-13 and moves the start of 14-20
  // to 15. Track 1 is the exclusive end and stays whole.
  controller.delete_clips_in_region(0, 1, 5, 15);
  EXPECT_EQ(regions_on(first_track),
            (std::vector<AudioRegion>{{0, 5}, {15, 20}}));  // split tail absent: ends at 10
  EXPECT_EQ(track_region(spanning), (AudioRegion{0, 5}));
  EXPECT_FALSE(exists(inside));
  EXPECT_EQ(track_region(overlapping), (AudioRegion{15, 20}));
  EXPECT_EQ(track_region(other_track), (AudioRegion{0, 20}));
  controller.undo();
  EXPECT_EQ(clip_count(), 4u);
  EXPECT_EQ(track_region(spanning), (AudioRegion{0, 10}));
}

TEST_F(ClipEditing, CutInRegionIsCopyThenDelete) {
  add({0, 10});
  controller.cut_clips_in_region(0, 1, 2, 4);
  ASSERT_EQ(controller.clipboard().size(), 1u);
  EXPECT_EQ(controller.clipboard()[0].track_region, (AudioRegion{2, 4}));
  EXPECT_EQ(regions_on(first_track), (std::vector<AudioRegion>{{0, 2}, {4, 10}}));
}

TEST_F(ClipEditing, PastingTwiceCutsTheFirstPasteAndAnswersTheSpan) {
  const ClipId a = add({2, 4});
  add({6, 7});
  // The second clip was added right after the first, so its id is one higher.
  select({a, ClipId{a.value + 1}});
  controller.copy_clips_to_clipboard(false);
  // Pasting keeps the distances between clips: the earliest start, 2, lands on 20, so 2-4 becomes
  // 20-22 and 6-7 becomes 24-25. The pasted clips then replace the originals as the selection.
  EXPECT_EQ(controller.paste_clips_start_at(20), 5.0);  // from 2 to 7, not the count
  const auto after_first = clip_count();
  EXPECT_EQ(after_first, 4u);
  EXPECT_FALSE(controller.get_clip(a)->is_selected);
  EXPECT_EQ(controller.data_source().get_all_selected_clips().size(), 2u);

  // The new clips land on 20.5-22.5 and 24.5-25.5, which leaves 0.5 s of each clip from the first
  // paste.
  EXPECT_EQ(controller.paste_clips_start_at(20.5), 5.0);
  EXPECT_EQ(regions_on(first_track),
            (std::vector<AudioRegion>{
                {2, 4}, {6, 7}, {20, 20.5}, {20.5, 22.5}, {24, 24.5}, {24.5, 25.5}}));
  controller.undo();
  EXPECT_EQ(clip_count(), after_first);
  // A new controller has an empty clipboard, so there is no span to answer.
  EXPECT_FALSE(ProjectController().paste_clips_start_at(0).has_value());
}

TEST_F(ClipEditing, DragOffsetsStayWithinTimeZeroAndTheTrackList) {
  // Together with the initial track this makes four, indexes 0 to 3. The selected clips sit on 1
  // and 2, so the selection can move up by one and down by one.
  for (int i = 0; i < 3; ++i) {
    controller.add_track(controller.number_of_tracks());
  }
  const ClipId a = add({2, 3}, 1);
  const ClipId b = add({5, 6}, 2);
  select({a, b});
  // The earliest selected clip starts at 2, so a move of -5 is limited to -2; moves to the right
  // have no limit here.
  EXPECT_EQ(controller.confirm_shift_clip_offset_in_time(-5), -2.0);
  EXPECT_EQ(controller.confirm_shift_clip_offset_in_time(3), 3.0);
  EXPECT_EQ(controller.confirm_shift_clip_offset_in_index(-3), -1);
  EXPECT_EQ(controller.confirm_shift_clip_offset_in_index(1), 1);
  EXPECT_EQ(controller.confirm_shift_clip_offset_in_index(5), 1);

  EXPECT_FALSE(controller.shift_clip(2, 1.0));  // would leave the list: nothing moves at all
  EXPECT_EQ(track_region(a), (AudioRegion{2, 3}));
  // The two offsets are treated differently: a track offset that does not fit refuses the whole
  // move, while -5 s is limited to -2 s and carried out.
  EXPECT_TRUE(controller.shift_clip(1, -5));
  EXPECT_EQ(track_region(a), (AudioRegion{0, 1}));
  EXPECT_EQ(track_region(b), (AudioRegion{3, 4}));
  EXPECT_EQ(controller.get_clip(a)->track_id, *controller.track_id_at_index(2));
  EXPECT_EQ(controller.get_clip(b)->track_id, *controller.track_id_at_index(3));
  EXPECT_TRUE(controller.get_clip(a)->is_selected);

  controller.undo();
  EXPECT_EQ(controller.get_clip(a)->track_id, *controller.track_id_at_index(1));
  EXPECT_EQ(track_region(b), (AudioRegion{5, 6}));

  select({});
  // With nothing selected, a track offset other than zero is refused, while a pure time shift
  // succeeds without a clip to move.
  EXPECT_FALSE(controller.shift_clip(1, 0));
  EXPECT_TRUE(controller.shift_clip(0, 4));
  EXPECT_EQ(controller.confirm_shift_clip_offset_in_time(4), 0.0);
}

TEST_F(ClipEditing, DroppingAClipOverAnotherCutsTheOtherAway) {
  const ClipId below = add({0, 10});
  const ClipId dragged = add({20, 24});
  select({dragged});
  // The dragged clip lands on 2-6 inside 0-10. The clip below keeps its id for 0-2, and the rest
  // becomes a new clip at 6-10.
  EXPECT_TRUE(controller.shift_clip(0, -18));
  EXPECT_EQ(regions_on(first_track), (std::vector<AudioRegion>{{0, 2}, {2, 6}, {6, 10}}));
  EXPECT_EQ(track_region(below), (AudioRegion{0, 2}));
}

TEST_F(ClipEditing, TrimmingStopsAtTheEdgesOfTheAudio) {
  controller.add_clip(first_track, "a.wav", 12, {0, 10}, {5, 15});
  const ClipId id{controller.data_source().increasing_number()};
  // The clip plays 0-10 of a 12 s file at 5-15. Its source already starts at 0, so the left edge
  // stays at 5; 2 s remain at the end, so the right edge stops at 17.
  controller.adjust_clip_track_region(id, 2, 20);  // both edges pulled outward too far
  EXPECT_EQ(track_region(id), (AudioRegion{5, 17}));
  EXPECT_EQ(source_region(id), (AudioRegion{0, 12}));
  // Track time runs 5 s ahead of source time, so 8-10 on the track plays 3-5 of the file.
  controller.adjust_clip_track_region(id, 8, 10);
  EXPECT_EQ(track_region(id), (AudioRegion{8, 10}));
  EXPECT_EQ(source_region(id), (AudioRegion{3, 5}));

  // A negative start, an end before the start and an unknown id must each leave the stored project
  // unchanged.
  const auto entries = controller.data_source().stored();
  controller.adjust_clip_track_region(id, -1, 3);
  controller.adjust_clip_track_region(id, 4, 3);
  controller.adjust_clip_track_region(ClipId{999}, 1, 3);
  EXPECT_EQ(controller.data_source().stored(), entries);
}

TEST_F(ClipEditing, TrimmingOverANeighbourCutsIt) {
  const ClipId left = add({0, 5});
  const ClipId right = add({5, 10});
  controller.adjust_clip_track_region(left, 0, 7);
  EXPECT_EQ(track_region(left), (AudioRegion{0, 7}));
  EXPECT_EQ(track_region(right), (AudioRegion{7, 10}));
}

TEST_F(ClipEditing, SplittingAtAnEdgeDoesNothingAndInsideMakesTwoClips) {
  const ClipId id = add({2, 8});
  // An empty range, with both ends equal, is how this call is asked for a plain split.
  controller.cut_clip_by_region(id, 2, 2);
  controller.cut_clip_by_region(id, 8, 8);
  EXPECT_EQ(track_region(id), (AudioRegion{2, 8}));
  // Had either edge split been recorded, this undo would take back that entry and leave the clip
  // in place.
  controller.undo();  // the only entry is the clip's addition
  EXPECT_EQ(clip_count(), 0u);
  controller.redo();
  controller.cut_clip_by_region(id, 5, 5);
  const ClipId second{controller.data_source().increasing_number()};
  EXPECT_EQ(track_region(id), (AudioRegion{2, 5}));
  EXPECT_EQ(track_region(second), (AudioRegion{5, 8}));
  EXPECT_EQ(controller.get_clip(id)->fade_out_duration, 0.003);
  EXPECT_EQ(controller.get_clip(second)->fade_in_duration, 0.003);
}

TEST_F(ClipEditing, SplittingSeveralClipsAtATimeIsOneStep) {
  controller.add_track(1);
  const ClipId first = add({2, 8});
  const ClipId second = add({4, 6}, 1);
  const ClipId outside = add({10, 12});
  select({second});
  const auto before = controller.data_source().clips();
  EXPECT_EQ(controller.split_clips_at(5, true), 1u);
  EXPECT_EQ(track_region(first), (AudioRegion{2, 8}));
  EXPECT_EQ(track_region(second), (AudioRegion{4, 5}));
  controller.undo();
  EXPECT_EQ(controller.data_source().clips(), before);

  // Time 5 lies inside 2-8 and 4-6 but not 10-12, so two splits turn three clips into five.
  EXPECT_EQ(controller.split_clips_at(5, false), 2u);
  EXPECT_EQ(clip_count(), 5u);
  EXPECT_EQ(track_region(first), (AudioRegion{2, 5}));
  EXPECT_EQ(track_region(outside), (AudioRegion{10, 12}));
  EXPECT_EQ(controller.split_clips_at(12, false), 0u);  // at an edge nothing splits
  // This undo reverts the split at 5, which also shows that the fruitless call at 12 added no
  // history entry.
  controller.undo();
  EXPECT_EQ(controller.data_source().clips(), before);
}

TEST_F(ClipEditing, FadesOfTheSelectionChangeInOneStep) {
  const ClipId a = add({0, 4});
  const ClipId b = add({5, 9});
  const ClipId unselected = add({10, 14});
  controller.update_clip_fade_in(a, 1.5);
  controller.update_clip_fade_in(b, 2);
  controller.update_clip_fade_in(unselected, 1);
  select({a, b});
  // The flag true picks the fade-in. The clips start from different values, so the undo must
  // restore each one separately.
  controller.set_fade_of_selected_clips(true, 0.003);
  EXPECT_EQ(controller.get_clip(a)->fade_in_duration, 0.003);
  EXPECT_EQ(controller.get_clip(b)->fade_in_duration, 0.003);
  EXPECT_EQ(controller.get_clip(unselected)->fade_in_duration, 1);
  controller.undo();
  EXPECT_EQ(controller.get_clip(a)->fade_in_duration, 1.5);
  EXPECT_EQ(controller.get_clip(b)->fade_in_duration, 2);
}

TEST_F(ClipEditing, FadesAreUndoable) {
  const ClipId id = add({0, 4});
  controller.update_clip_fade_in(id, 1.5);
  controller.update_clip_fade_out(id, 0.25);
  EXPECT_EQ(controller.get_clip(id)->fade_in_duration, 1.5);
  EXPECT_EQ(controller.get_clip(id)->fade_out_duration, 0.25);
  controller.undo();
  EXPECT_EQ(controller.get_clip(id)->fade_out_duration, 0.003);
}

TEST_F(ClipEditing, RemovingAGapMovesLaterClipsToTheEarlierEnd) {
  struct Case {
    const char* name;
    std::vector<AudioRegion> clips;
    double at;
    std::vector<AudioRegion> expected;
  };
  // Later clips move by one common distance. In the first case 15 moves to the end at 5, which is
  // 10 to the left; with no earlier clip the target is time 0, so 4-6 and 8-9 move by 4 and keep
  // their 2 s gap.
  const Case cases[] = {
      {"gap between clips", {{0, 5}, {15, 20}}, 12, {{0, 5}, {5, 10}}},
      {"no earlier clip", {{4, 6}, {8, 9}}, 1, {{0, 2}, {4, 5}}},
      {"nothing later", {{0, 5}}, 7, {{0, 5}}},
      // The covering clip is both before and after the point: everything from it moves right.
      {"inside a clip", {{0, 5}, {6, 8}}, 3, {{5, 10}, {11, 13}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new project for each case clears the earlier clips and brings back track id 1, which
    // first_track relies on.
    controller.reset_project(models::DataSource::new_project());
    for (const auto& region : c.clips) {
      add(region);
    }
    controller.remove_gap(first_track, c.at);
    EXPECT_EQ(regions_on(first_track), c.expected);
  }
}

TEST_F(ClipEditing, DeleteAndRemoveGapIsOneStep) {
  add({0, 5});
  const ClipId middle = add({5, 8});
  add({8, 12});
  // Removing 5-8 lets 8-12 close up to 5-9, and one undo restores both the clip and the old
  // positions.
  EXPECT_TRUE(controller.delete_clip_and_remove_gap(middle));
  EXPECT_EQ(regions_on(first_track), (std::vector<AudioRegion>{{0, 5}, {5, 9}}));
  controller.undo();
  EXPECT_EQ(regions_on(first_track), (std::vector<AudioRegion>{{0, 5}, {5, 8}, {8, 12}}));
  EXPECT_FALSE(controller.delete_clip_and_remove_gap(ClipId{999}));
}

TEST_F(ClipEditing, DeleteSelectedIsOneStepAndQueriesFollowTheTrackList) {
  const ClipId a = add({0, 1});
  const ClipId b = add({1, 2});
  EXPECT_EQ(controller.number_of_clips_at(first_track), 2u);
  EXPECT_EQ(controller.clip_id_at_index(first_track, 1), b);
  EXPECT_EQ(controller.clip_id_at_index(first_track, 2), std::nullopt);
  EXPECT_EQ(controller.number_of_clips_at(TrackId{999}), 0u);
  select({a, b});
  controller.delete_selected_clips();
  EXPECT_EQ(clip_count(), 0u);
  controller.undo();
  EXPECT_EQ(clip_count(), 2u);
  // Deleting an unknown id must not record anything, since a new history entry would discard the
  // pending redo.
  controller.delete_clip(ClipId{999});
  EXPECT_TRUE(controller.can_redo());
}

}  // namespace
}  // namespace kelto::controllers
