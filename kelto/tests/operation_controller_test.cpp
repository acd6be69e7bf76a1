/*
 * Runs edits through an operation controller and checks its undo and redo contract: how the model
 * changes, what enters the history and which exact state comes back. Tests call execute on the
 * fixture's controller, then compare regions, fades, ids and track order in the model behind it.
 * Ids come from one counter in the model, so a test learns the id of a clip created inside an
 * operation by reading that counter just before or after it. Some tests also write to the model
 * directly, for changes outside the history.
 */
#include "kelto/controllers/operation_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace kelto::controllers {
namespace {

using models::AudioRegion;
using models::Chapter;
using models::ChapterId;
using models::Clip;
using models::ClipId;
using models::Track;
using models::TrackId;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class OperationControllerTest : public ::testing::Test {
 protected:
  // The project a controller starts with already holds a track with id 1, so clips can be added
  // without creating one.
  const TrackId track{1};

  models::DataSource& data() { return controller.data_source(); }

  // Adds a clip whose source starts `source_offset` seconds into its audio, recording the add.
  ClipId add_clip(AudioRegion region, double source_offset = 0, double fade_out = 0.003) {
    // The source region has the length of the track region. For a region of 10..20 and an offset
    // of 2 the shift is 2 - 10 = -8, giving 2..12.
    Clip clip{.id = data().next_id<ClipId>(),
              .track_id = track,
              .source_audio_id = "voice.wav",
              .source_audio_duration = 100,
              .source_region = region.shift_by(source_offset - region.from_sec),
              .track_region = region,
              .fade_out_duration = fade_out};
    const ClipId id = clip.id;
    controller.execute(ClipAdd{std::move(clip)});
    return id;
  }

  // The clip must exist, because get_clip gives null for an absent one and this dereferences it.
  // Tests that expect a clip to be gone compare the pointer from data().get_clip instead.
  const Clip& clip(ClipId id) { return *data().get_clip(id); }

  OperationController controller;
};

TEST_F(OperationControllerTest, ClipCutTrimsSplitsOrDeletesAsTheRegionDemands) {
  // First is the clip that keeps the original id, second the one a split creates; an empty
  // optional means no clip may exist there. Cutting 13..15 leaves 10..13 and 15..20 on the track.
  // The source lies 8 seconds earlier, so its pieces are 2..5 and 7..12. first_fade_out is not
  // read when first_track is empty.
  struct Case {
    const char* name;
    AudioRegion cut;
    std::optional<AudioRegion> first_track, first_source;
    double first_fade_out;
    std::optional<AudioRegion> second_track, second_source;
  };
  // The clip plays 10..20 on the track from 2..12 of its audio, with a 0.5 s fade-out.
  const Case cases[] = {
      {"middle",
       {13, 15},
       AudioRegion{10, 13},
       AudioRegion{2, 5},
       0.003,
       AudioRegion{15, 20},
       AudioRegion{7, 12}},
      {"point",
       {14, 14},
       AudioRegion{10, 14},
       AudioRegion{2, 6},
       0.003,
       AudioRegion{14, 20},
       AudioRegion{6, 12}},
      {"tail", {16, 25}, AudioRegion{10, 16}, AudioRegion{2, 8}, 0.5, std::nullopt, std::nullopt},
      {"head", {5, 12}, AudioRegion{12, 20}, AudioRegion{4, 12}, 0.5, std::nullopt, std::nullopt},
      {"whole", {10, 20}, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller.reset(models::DataSource::new_project());
    const ClipId id = add_clip({10, 20}, 2, 0.5);
    // Read before the cut: the counter holds the last id given out, so a split must use the next
    // number. After a trim or deletion nothing may exist under it.
    const ClipId next_id{data().increasing_number() + 1};
    controller.execute(ClipCut{id, c.cut});

    const Clip* first = data().get_clip(id);
    ASSERT_EQ(first != nullptr, c.first_track.has_value());
    if (first != nullptr) {
      EXPECT_EQ(first->track_region, *c.first_track);
      EXPECT_EQ(first->source_region, *c.first_source);
      // A split gives the first piece a new right edge with a fade of 0.003, while the original
      // 0.5 goes to the second piece. A trim keeps 0.5, even when it removes the tail.
      EXPECT_EQ(first->fade_out_duration, c.first_fade_out);
      EXPECT_EQ(first->fade_in_duration, 0.003);
    }
    const Clip* second = data().get_clip(next_id);
    ASSERT_EQ(second != nullptr, c.second_track.has_value());
    if (second != nullptr) {
      EXPECT_EQ(second->track_region, *c.second_track);
      EXPECT_EQ(second->source_region, *c.second_source);
      EXPECT_EQ(second->fade_in_duration, 0.003);
      EXPECT_EQ(second->fade_out_duration, 0.5);  // the cut clip's own fade-out moves here
      EXPECT_EQ(second->source_audio_id, "voice.wav");
      EXPECT_EQ(second->source_audio_duration, 100);
    }
    EXPECT_EQ(controller.undo_count(), 2u);
  }
}

TEST_F(OperationControllerTest, SplitUndoRedoKeepsTheSecondClipsIdAndRestoresTheFirst) {
  const ClipId id = add_clip({0, 10}, 0, 0.25);
  controller.execute(ClipCut{id, {4, 4}});
  const ClipId second{data().increasing_number()};
  // This has to be a copy, since the undo below removes the clip.
  const Clip after_split = clip(second);

  controller.undo();
  EXPECT_EQ(data().get_clip(second), nullptr);
  EXPECT_EQ(clip(id).track_region, (AudioRegion{0, 10}));
  EXPECT_EQ(clip(id).source_region, (AudioRegion{0, 10}));
  EXPECT_EQ(clip(id).fade_out_duration, 0.25);

  controller.redo();
  ASSERT_NE(data().get_clip(second), nullptr);
  EXPECT_EQ(clip(second), after_split);
  EXPECT_EQ(clip(id).track_region, (AudioRegion{0, 4}));

  controller.undo();
  EXPECT_EQ(data().get_clip(second), nullptr);
  EXPECT_EQ(clip(id).fade_out_duration, 0.25);
}

TEST_F(OperationControllerTest, ConsolidateCutsOverlappingClipsAndLeavesTouchingOnes) {
  const ClipId before = add_clip({0, 5});
  const ClipId spanning = add_clip({6, 30});
  const ClipId inside = add_clip({12, 14});
  const ClipId touching = add_clip({20, 25});  // overlaps `spanning` only
  // It shares only the edge 5 with `before` and the edge 20 with `touching`, and a shared edge is
  // not an overlap. It covers 6..20 of `spanning`, which keeps 20..30, and the whole of `inside`,
  // which is deleted.
  const ClipId top = add_clip({5, 20});
  controller.execute(ClipConsolidate{top});

  EXPECT_EQ(clip(before).track_region, (AudioRegion{0, 5}));
  EXPECT_EQ(data().get_clip(inside), nullptr);
  EXPECT_EQ(clip(touching).track_region, (AudioRegion{20, 25}));
  EXPECT_EQ(clip(spanning).track_region, (AudioRegion{20, 30}));  // only the part after 20
  EXPECT_EQ(clip(top).track_region, (AudioRegion{5, 20}));

  controller.undo();
  EXPECT_EQ(clip(spanning).track_region, (AudioRegion{6, 30}));
  EXPECT_EQ(clip(inside).track_region, (AudioRegion{12, 14}));

  const auto undo_entries = controller.undo_count();
  controller.execute(ClipConsolidate{touching});  // now overlaps `spanning` again
  EXPECT_EQ(controller.undo_count(), undo_entries + 1);
  controller.execute(ClipConsolidate{before});  // alone on its stretch: nothing to record
  EXPECT_EQ(controller.undo_count(), undo_entries + 1);
}

TEST_F(OperationControllerTest, ConsolidateSplitsAClipThatSpansTheConsolidatedOne) {
  const ClipId wide = add_clip({0, 20});
  const ClipId top = add_clip({5, 10});
  controller.execute(ClipConsolidate{top});
  // The split happened inside the consolidate, so the tail's id is the last one given out.
  // Removing 5..10 from 0..20 leaves 10..20 for it.
  const ClipId tail{data().increasing_number()};
  EXPECT_EQ(clip(wide).track_region, (AudioRegion{0, 5}));
  EXPECT_EQ(clip(tail).track_region, (AudioRegion{10, 20}));
  EXPECT_EQ(clip(tail).source_region, (AudioRegion{10, 20}));
  EXPECT_THAT(data().track_clip_map().at(track), ElementsAre(wide, top, tail));
}

TEST_F(OperationControllerTest, OperationsOnMissingTargetsRecordNothingAndKeepRedo) {
  // Adding and undoing leaves one redo entry and an empty undo history, so both a wrongly recorded
  // step and a lost redo entry would show.
  add_clip({0, 5});
  controller.undo();
  ASSERT_TRUE(controller.can_redo());
  const models::DataSource before = data();
  // TrackDelete takes a position in the track order, so 5 is past the end. The batch holds only
  // operations without effect, and must not leave an empty history entry either.
  const Operation missing[] = {
      ClipUpdate{ClipId{99}, {models::clip_state::FadeInDuration{1}}},
      ClipDelete{ClipId{99}},
      ClipConsolidate{ClipId{99}},
      ClipCut{ClipId{99}, {0, 1}},
      ClipMove{ClipId{99}, track},
      ChapterUpdate{ChapterId{99}, {models::chapter_state::Title{"x"}}},
      ChapterDelete{ChapterId{99}},
      TrackUpdate{TrackId{99}, {models::track_state::Name{"x"}}},
      TrackDelete{5},
      ProjectUpdate{{}},
      Batch{{ClipDelete{ClipId{99}}, Nop{}}},
      Nop{},
  };
  for (const Operation& op : missing) {
    controller.execute(op);
    EXPECT_FALSE(controller.can_undo()) << "tag " << op.tag();
    EXPECT_TRUE(controller.can_redo()) << "tag " << op.tag();
  }
  EXPECT_EQ(data(), before);
}

TEST_F(OperationControllerTest, BatchUndoesNewestFirstAndRedoesInFirstOrder) {
  const ClipId id = add_clip({0, 5});
  // Both updates write the same field, so the order shows. Undo must go from 2 to 1 and then to
  // 0.003; reverting the oldest first would end at 1.
  controller.execute(Batch{{
      ClipUpdate{id, {models::clip_state::FadeInDuration{1}}},
      ClipUpdate{id, {models::clip_state::FadeInDuration{2}}},
  }});
  EXPECT_EQ(clip(id).fade_in_duration, 2);
  controller.undo();
  EXPECT_EQ(clip(id).fade_in_duration, 0.003);
  controller.redo();
  EXPECT_EQ(clip(id).fade_in_duration, 2);
}

TEST_F(OperationControllerTest, UndoingAnUpdateThatSetsAFieldTwiceRestoresTheOriginal) {
  const ClipId id = add_clip({0, 5});
  const ChapterId chapter = data().next_id<ChapterId>();
  controller.execute(ChapterAdd{Chapter{.id = chapter, .title = "Intro"}});
  // Each update writes its field twice, so its inverse must end at the value from before the first
  // write. For the clip that is 0..5; restoring the saved values in the order of the writes would
  // end at the intermediate 1..6.
  controller.execute(Batch{{
      ClipUpdate{
          id, {models::clip_state::TrackRegion{{1, 6}}, models::clip_state::TrackRegion{{2, 7}}}},
      ChapterUpdate{chapter,
                    {models::chapter_state::Title{"a"}, models::chapter_state::Title{"b"}}},
      TrackUpdate{track, {models::track_state::Name{"a"}, models::track_state::Name{"b"}}},
      ProjectUpdate{
          {models::project_state::MasterGain{0.2}, models::project_state::MasterGain{0.4}}},
  }});
  controller.undo();
  EXPECT_EQ(clip(id).track_region, (AudioRegion{0, 5}));
  EXPECT_EQ(data().get_chapter(chapter)->title, "Intro");
  EXPECT_EQ(data().get_track(track)->name, "Untitled Track");
  EXPECT_EQ(data().project().master_gain(), 1.0);
  controller.redo();
  EXPECT_EQ(clip(id).track_region, (AudioRegion{2, 7}));
  EXPECT_EQ(data().project().master_gain(), 0.4);
}

TEST_F(OperationControllerTest, NonRecordAppliesWithoutAHistoryEntry) {
  controller.execute(NonRecord{Operation{ChapterAdd{Chapter{.id = ChapterId{50}}}}});
  EXPECT_NE(data().get_chapter(ChapterId{50}), nullptr);
  EXPECT_FALSE(controller.can_undo());
}

TEST_F(OperationControllerTest, RecordingIsOneUndoStepThatRestoresWhatItCovered) {
  const ClipId covered = add_clip({0, 10});
  const ClipId recorded = data().next_id<ClipId>();
  const std::string key = "recording_" + std::to_string(recorded.value);
  // The first step of a continued operation changes the model at once, but its undo entry waits
  // until a step with the same key and a true flag closes it. That is why the count stays at 1.
  controller.execute(Continue{key, false,
                              Operation{ClipAdd{Clip{.id = recorded,
                                                     .track_id = track,
                                                     .source_audio_id = "take.wav",
                                                     .source_region = {0, 0},
                                                     .track_region = {2, 2},
                                                     .is_recording = true}}}});
  EXPECT_NE(data().get_clip(recorded), nullptr);
  EXPECT_EQ(controller.undo_count(), 1u);  // only the first clip's add so far

  // The clip grows directly while recording, outside the history.
  data().get_clip(recorded)->track_region = {2, 6};
  data().get_clip(recorded)->source_region = {0, 4};
  data().get_clip(recorded)->is_recording = false;
  controller.execute(Continue{key, true, Operation{ClipConsolidate{recorded}}});
  const ClipId tail{data().increasing_number()};
  EXPECT_EQ(controller.undo_count(), 2u);
  EXPECT_EQ(clip(covered).track_region, (AudioRegion{0, 2}));
  EXPECT_EQ(clip(tail).track_region, (AudioRegion{6, 10}));

  controller.undo();
  EXPECT_EQ(data().get_clip(recorded), nullptr);
  EXPECT_EQ(data().get_clip(tail), nullptr);
  EXPECT_EQ(clip(covered).track_region, (AudioRegion{0, 10}));
  EXPECT_EQ(clip(covered).fade_out_duration, 0.003);

  // Redo must restore the take as it was when undone, at 2..6 and no longer recording. Replaying
  // the original add would bring back an empty clip at 2..2.
  controller.redo();
  ASSERT_NE(data().get_clip(recorded), nullptr);
  EXPECT_EQ(clip(recorded).track_region, (AudioRegion{2, 6}));
  EXPECT_FALSE(clip(recorded).is_recording);
  EXPECT_FALSE(clip(recorded).is_selected);
  EXPECT_EQ(clip(covered).track_region, (AudioRegion{0, 2}));
  EXPECT_EQ(clip(tail).track_region, (AudioRegion{6, 10}));
}

TEST_F(OperationControllerTest, ContinueStepsBetweenFirstAndFinalLeaveNoTrace) {
  const ClipId id = add_clip({0, 5});
  // Steps with the same key form one operation: 1, 2 and 3 keep it open and 4 closes it. Together
  // they add a single history entry.
  const auto fade = [&](bool final, double v) {
    controller.execute(
        Continue{"k", final, Operation{ClipUpdate{id, {models::clip_state::FadeInDuration{v}}}}});
  };
  fade(false, 1);
  fade(false, 2);
  fade(false, 3);
  fade(true, 4);
  EXPECT_EQ(controller.undo_count(), 2u);
  controller.undo();
  // The final step's inverse restores 3, then the first step's restores the original.
  EXPECT_EQ(clip(id).fade_in_duration, 0.003);

  // A final step without an earlier one records its own inverse.
  fade(true, 7);
  controller.undo();
  EXPECT_EQ(clip(id).fade_in_duration, 0.003);
}

TEST_F(OperationControllerTest, UndoingATrackDeletionRestoresPositionAndClips) {
  const TrackId second = data().next_id<TrackId>();
  controller.execute(TrackAdd{Track{.id = second, .name = "Guest"}, 1});
  const TrackId third = data().next_id<TrackId>();
  controller.execute(TrackAdd{Track{.id = third}, 2});
  Clip clip_on_second{.id = data().next_id<ClipId>(), .track_id = second, .track_region = {0, 1}};
  controller.execute(ClipAdd{clip_on_second});

  data().get_track(second)->is_selected = true;
  data().get_track(track)->is_selected = false;
  controller.execute(TrackDelete{1});
  EXPECT_THAT(data().track_order(), ElementsAre(track, third));
  EXPECT_TRUE(data().get_track(third)->is_selected);
  EXPECT_NE(data().get_clip(clip_on_second.id), nullptr);  // clips stay in the model

  // The track returns to position 1 with its name and its clip. It comes back unselected although
  // it was selected when deleted, because other tracks exist.
  controller.undo();
  EXPECT_THAT(data().track_order(), ElementsAre(track, second, third));
  EXPECT_EQ(data().get_track(second)->name, "Guest");
  EXPECT_FALSE(data().get_track(second)->is_selected);
  EXPECT_THAT(data().track_clip_map().at(second), ElementsAre(clip_on_second.id));

  // With no other track left, the restored track takes the flags by the first-track rule.
  controller.reset(models::DataSource::new_project());
  controller.execute(TrackDelete{0});
  EXPECT_THAT(data().track_order(), IsEmpty());
  controller.undo();
  EXPECT_TRUE(data().get_track(track)->is_selected);
  EXPECT_TRUE(data().get_track(track)->is_armed_for_recording);
}

TEST_F(OperationControllerTest, TrackSequenceFlagRisesForClipAndTrackStructureOnly) {
  const ClipId id = add_clip({0, 5});
  const ChapterId chapter = data().next_id<ChapterId>();
  // The expected flag depends on the kind of operation, not on its effect: deleting a missing clip
  // and closing a continued Nop both raise it.
  struct Case {
    const char* name;
    Operation op;
    bool raises;
  };
  const Case cases[] = {
      {"track rename", TrackUpdate{track, {models::track_state::Name{"n"}}}, false},
      {"chapter add", ChapterAdd{Chapter{.id = chapter}}, false},
      {"chapter update", ChapterUpdate{chapter, {models::chapter_state::FromSec{3}}}, false},
      {"master gain", ProjectUpdate{{models::project_state::MasterGain{0.5}}}, false},
      {"clip update", ClipUpdate{id, {models::clip_state::FadeInDuration{1}}}, true},
      {"clip cut", ClipCut{id, {1, 2}}, true},
      {"clip move", ClipMove{id, TrackId{77}}, true},
      {"missing clip delete", ClipDelete{ClipId{999}}, true},
      {"track add", TrackAdd{Track{.id = TrackId{500}}, 1}, true},
      {"track swap", TrackOrderSwap{0, 1}, true},
      {"track delete", TrackDelete{1}, true},
      {"final continue of a nop", Continue{"x", true, Operation{Nop{}}}, true},
  };
  // The rounds share one controller, and the redo at the end leaves the edit in place. The order
  // of cases matters: swapping positions 0 and 1 needs the track added just before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reading the flag also clears it, so this call drops what earlier steps raised.
    controller.has_track_sequence_updated();
    const auto entries = controller.undo_count();
    controller.execute(c.op);
    EXPECT_EQ(controller.has_track_sequence_updated(), c.raises);
    EXPECT_FALSE(controller.has_track_sequence_updated());
    // When nothing was recorded, an undo here would revert an edit from an earlier case.
    if (controller.undo_count() > entries) {
      controller.undo();
      EXPECT_EQ(controller.has_track_sequence_updated(), c.raises) << "on undo";
      controller.redo();
      EXPECT_EQ(controller.has_track_sequence_updated(), c.raises) << "on redo";
    }
  }
}

TEST_F(OperationControllerTest, ResetClearsHistoriesAndRaisesTheFlag) {
  add_clip({0, 5});
  add_clip({5, 6});
  // This leaves one entry in each history for the reset to clear. The flag is then read once to
  // lower it, so only the reset can have raised it again.
  controller.undo();
  controller.has_track_sequence_updated();
  controller.reset(models::DataSource::new_project());
  EXPECT_FALSE(controller.can_undo());
  EXPECT_FALSE(controller.can_redo());
  EXPECT_TRUE(controller.has_track_sequence_updated());
  EXPECT_TRUE(data().clips().empty());
}

TEST_F(OperationControllerTest, OperationTagsFollowTheVariantOrder) {
  // Tags are positions in the variant, so inserting an alternative in the middle shifts those
  // after it.
  EXPECT_EQ(Operation{ClipAdd{}}.tag(), 0u);
  EXPECT_EQ(Operation{ClipCut{}}.tag(), 4u);
  EXPECT_EQ(Operation{TrackAdd{}}.tag(), 9u);
  EXPECT_EQ(Operation{Batch{}}.tag(), 14u);
  EXPECT_EQ(Operation{Nop{}}.tag(), 17u);
}

}  // namespace
}  // namespace kelto::controllers
