/*
 * Drives a ProjectController through its public calls and checks which changes enter the undo
 * history and which take effect directly. Each test starts from a fresh controller, taken from a
 * fixture or built in the test. A recorded edit is shown by undoing it, and sometimes redoing it;
 * a direct or ignored one by undo having nothing to take back or reaching an earlier edit instead.
 * Tests look ids up from positions and then hold on to the ids, since an id still names its track
 * or chapter after an undo, redo or swap has moved positions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {
namespace {

using models::AudioRegion;
using models::ChapterId;
using models::ClipId;
using models::TrackId;
using ::testing::ElementsAre;

class TrackCommands : public ::testing::Test {
 protected:
  // The position must exist: the optional is dereferenced without a check, and so is the pointer
  // in track() below.
  TrackId track_at(std::size_t position) { return *controller.track_id_at_index(position); }
  const models::Track& track(TrackId id) { return *controller.get_track(id); }

  ProjectController controller;
};

TEST_F(TrackCommands, AddingToAnEmptyProjectGivesASelectedArmedTrack) {
  // A new project starts with one track, so this single delete empties it. With no track left the
  // armed index is nullopt, not 0.
  controller.delete_track(0);
  ASSERT_EQ(controller.number_of_tracks(), 0u);
  EXPECT_EQ(controller.index_of_armed_track(), std::nullopt);
  const TrackId id = controller.add_track(0);
  EXPECT_TRUE(track(id).is_selected);
  EXPECT_TRUE(track(id).is_armed_for_recording);
  EXPECT_EQ(controller.index_of_armed_track(), 0u);
}

TEST_F(TrackCommands, DeletingTheArmedTrackMovesArmingAndUndoBringsItBackUnarmed) {
  const TrackId first = track_at(0);
  const TrackId second = controller.add_track(1);
  const TrackId third = controller.add_track(2);
  controller.arm_track(third);
  // The armed track goes from position 2, the last one, so arming falls to its neighbour at
  // position 1. Undo then restores the track under its old id and position, but does not take
  // arming back from that neighbour.
  controller.delete_track(2);
  EXPECT_TRUE(track(second).is_armed_for_recording);
  EXPECT_EQ(controller.index_of_armed_track(), 1u);
  controller.undo();
  EXPECT_FALSE(track(third).is_armed_for_recording);
  EXPECT_EQ(controller.index_of_track(third), 2u);
  EXPECT_TRUE(track(first).is_selected);
}

TEST_F(TrackCommands, SwapsAndDeletesOutOfRangeRecordNothing) {
  const TrackId second = controller.add_track(1);
  // The undo and redo leave the addition as the newest step with nothing to redo. If one of the
  // three calls below recorded a step, the next undo would take that back instead and the count
  // would stay at 2.
  controller.undo();
  controller.redo();
  ASSERT_FALSE(controller.can_redo());
  controller.swap_tracks(0, 0);
  // With two tracks the valid positions are 0 and 1, so 2 is one past the end.
  controller.swap_tracks(0, 2);
  controller.delete_track(2);
  controller.undo();  // undoes the track's addition, so nothing else was recorded
  EXPECT_EQ(controller.number_of_tracks(), 1u);
  controller.redo();
  controller.swap_tracks(1, 0);
  EXPECT_EQ(controller.index_of_track(second), 0u);
  controller.undo();
  EXPECT_EQ(controller.index_of_track(second), 1u);
}

TEST_F(TrackCommands, SelectionArmingGainsMuteAndSoloAreDirectAndNotUndoable) {
  const TrackId first = track_at(0);
  const TrackId second = controller.add_track(1);
  controller.select_track(second);
  controller.set_track_input_gain(second, 2.5);  // no range check
  controller.set_track_output_gain(second, 0.25);
  controller.toggle_track_mute(second);
  // Solo is toggled twice to show that it returns to off, while mute is toggled once and stays on.
  controller.toggle_track_solo(second);
  controller.toggle_track_solo(second);
  EXPECT_EQ(controller.index_of_selected_track(), 1u);
  EXPECT_FALSE(track(first).is_selected);
  EXPECT_EQ(track(second).input_gain, 2.5);
  EXPECT_EQ(track(second).output_gain, 0.25);
  EXPECT_TRUE(track(second).is_mute);
  EXPECT_FALSE(track(second).is_solo);

  controller.select_track(TrackId{999});  // unknown: every track deselected
  EXPECT_EQ(controller.index_of_selected_track(), std::nullopt);
  controller.undo();  // the only entry: adding the second track
  EXPECT_EQ(controller.number_of_tracks(), 1u);
}

TEST_F(TrackCommands, RenamingAndMasterGainAreUndoable) {
  controller.set_track_name(track_at(0), "Host");
  // A gain of 2.0 reads back as 1.0, so 1.0 is also what undoing the later 0.5 must return to.
  controller.set_master_gain(2.0);
  EXPECT_EQ(controller.get_project().master_gain(), 1.0);
  controller.set_master_gain(0.5);
  controller.undo();
  EXPECT_EQ(controller.get_project().master_gain(), 1.0);
  // The first undo took back 0.5; these two go on past the 2.0 call to the renaming.
  controller.undo();
  controller.undo();
  EXPECT_EQ(track(track_at(0)).name, "Untitled Track");
}

TEST_F(TrackCommands, EpisodeDetailsChangeAsOneUndoStepAndOnlyWhenTheyDiffer) {
  const models::EpisodeDetails first{.title = "Pilot", .episode_number = "1", .year = "2026"};
  // The second set changes one field, clears another and fills a third, so a single undo has to
  // restore all three.
  models::EpisodeDetails second = first;
  second.title = "Pilot (remastered)";
  second.year.clear();
  second.genre = "Comedy";

  controller.set_episode_details({});  // nothing to clear
  EXPECT_FALSE(controller.can_undo());
  controller.set_episode_details(first);
  controller.set_episode_details(first);  // as they are: no step
  controller.set_episode_details(second);
  EXPECT_EQ(controller.get_project().episode_details(), second);
  EXPECT_TRUE(controller.has_project_changed(std::nullopt));
  controller.undo();
  EXPECT_EQ(controller.get_project().episode_details(), first);
  controller.undo();
  EXPECT_EQ(controller.get_project().episode_details(), std::nullopt);
  EXPECT_FALSE(controller.can_undo());
  EXPECT_FALSE(controller.has_project_changed(std::nullopt));
  controller.redo();
  EXPECT_EQ(controller.get_project().episode_details(), first);
  // Empty details remove the stored ones: the project answers nullopt, not a struct of empty
  // strings. Unlike the same call on a project without details, this one is a step.
  controller.set_episode_details({});
  EXPECT_EQ(controller.get_project().episode_details(), std::nullopt);
  controller.undo();
  EXPECT_EQ(controller.get_project().episode_details(), first);
}

TEST_F(TrackCommands, SettingsStoreWhatTheyAnswer) {
  // The zoom is held between 0.25 and 24000, and the setter returns the value kept, not the one
  // asked for. The playhead has no such lower limit: -2.0 is stored as given.
  EXPECT_EQ(controller.set_pixels_per_second(0.1), 0.25);
  EXPECT_EQ(controller.set_pixels_per_second(100000), 24000.0);
  EXPECT_EQ(controller.move_playhead_position_to(-2.0), -2.0);
  controller.set_sample_rate(48000);
  EXPECT_EQ(controller.get_project().sample_rate(), 48000u);
  EXPECT_EQ(controller.get_project().playhead_position_in_seconds(), -2.0);
  EXPECT_FALSE(controller.can_undo());
}

TEST_F(TrackCommands, ChaptersAreOrderedByTimeAndEditsAreUndoable) {
  const ChapterId a = controller.add_new_chapter(10);
  const ChapterId b = controller.add_new_chapter(20);
  EXPECT_EQ(controller.get_chapter(a)->title, "Untitled Chapter");
  // The second argument is the new time, not an offset: b goes from 20 to 5 and so comes before a
  // at 10. Added to 20 it would give 25, and b would stay last.
  controller.shift_chapter(b, 5);
  EXPECT_EQ(controller.chapter_id_at_index(0), b);
  EXPECT_EQ(controller.chapter_id_at_index(2), std::nullopt);
  controller.set_chapter_title(a, "Interview");
  controller.undo();
  EXPECT_EQ(controller.get_chapter(a)->title, "Untitled Chapter");
  controller.delete_chapter(a);
  EXPECT_EQ(controller.number_of_chapters(), 1u);
  controller.undo();
  EXPECT_EQ(controller.number_of_chapters(), 2u);
}

TEST_F(TrackCommands, ChapterDetailsChangeTogetherAsOneUndoStep) {
  const ChapterId id = controller.add_new_chapter(3);
  // Both snapshots are copies, so later edits, undo and redo cannot alter the values they are
  // compared with.
  const models::Chapter added = *controller.get_chapter(id);
  controller.set_chapter_details(id, "News", "https://example.org/news", "/art/news.png");
  const models::Chapter detailed = *controller.get_chapter(id);
  EXPECT_EQ(detailed.title, "News");
  EXPECT_EQ(detailed.url, "https://example.org/news");
  EXPECT_EQ(detailed.image, "/art/news.png");
  controller.set_chapter_details(id, "News", "https://example.org/news", "/art/news.png");
  controller.set_chapter_details(ChapterId{999}, "Gone", "", "");
  controller.undo();  // neither of those made a step
  EXPECT_EQ(*controller.get_chapter(id), added);
  controller.redo();
  EXPECT_EQ(*controller.get_chapter(id), detailed);
  // Setting the title alone must leave the link and image from the earlier call in place.
  controller.set_chapter_title(id, "Headlines");
  EXPECT_EQ(controller.get_chapter(id)->url, detailed.url);
  EXPECT_EQ(controller.get_chapter(id)->image, detailed.image);
}

TEST_F(TrackCommands, ChapterSelection) {
  const ChapterId a = controller.add_new_chapter(1);
  const ChapterId b = controller.add_new_chapter(2);
  EXPECT_FALSE(controller.has_selected_chpaters());
  controller.select_chapter(b);
  EXPECT_TRUE(controller.has_selected_chpaters());
  EXPECT_FALSE(controller.get_chapter(a)->is_selected);
  controller.deselect_chapter();
  EXPECT_FALSE(controller.has_selected_chpaters());
}

class ClipSelection : public ::testing::Test {
 protected:
  // Three tracks get clips at the same times, 0 to 5, 8 to 12 and 15 to 20, so one time range hits
  // the same clips on whichever tracks a test names.
  void SetUp() override {
    controller.add_track(1);
    controller.add_track(2);
    for (std::size_t position = 0; position < 3; ++position) {
      for (AudioRegion region : {AudioRegion{0, 5}, AudioRegion{8, 12}, AudioRegion{15, 20}}) {
        controller.add_clip(*controller.track_id_at_index(position), "a.wav", 100, region, region);
      }
    }
  }
  // The selected clips as (position, start) pairs.
  std::vector<std::pair<std::size_t, double>> selected() {
    // The order is the controller's own and is not sorted here, so the tests also pin it: by track
    // position, then by start.
    std::vector<std::pair<std::size_t, double>> result;
    for (const auto* clip : controller.data_source().get_all_selected_clips()) {
      result.emplace_back(*controller.index_of_track(clip->track_id), clip->track_region.from_sec);
    }
    return result;
  }
  std::vector<TrackId> tracks(std::initializer_list<std::size_t> positions) {
    std::vector<TrackId> ids;
    for (std::size_t position : positions) {
      ids.push_back(*controller.track_id_at_index(position));
    }
    return ids;
  }

  ProjectController controller;
};

TEST_F(ClipSelection, StylesSelectReplaceAddAndToggle) {
  controller.select_clip(*controller.clip_id_at_index(*controller.track_id_at_index(2), 0));
  // An end of -1 means no end. The clip from 8 to 12 is taken because it reaches past 10, so
  // overlap is enough, and the clip selected beforehand on the third track is dropped.
  controller.select_clips(tracks({0, 1}), SelectionStyle::Mono, 10, -1);
  EXPECT_THAT(selected(), ElementsAre(std::pair{0ul, 8.0}, std::pair{0ul, 15.0},
                                      std::pair{1ul, 8.0}, std::pair{1ul, 15.0}));

  controller.select_clips(tracks({2}), SelectionStyle::Union, 0, 1);
  EXPECT_EQ(selected().size(), 5u);

  const auto before = selected();
  // The range 4 to 9 touches the clips at 0 and 8. On the first track 8 goes off and 0 comes on;
  // on the third 0 goes off and 8 comes on. Five clips stay selected, so the lists are compared,
  // not their sizes.
  controller.select_clips(tracks({0, 2}), SelectionStyle::Toggle, 4, 9);
  EXPECT_NE(selected(), before);
  controller.select_clips(tracks({0, 2}), SelectionStyle::Toggle, 4, 9);
  EXPECT_EQ(selected(), before);

  for (auto style : {SelectionStyle::Mono, SelectionStyle::Union, SelectionStyle::Toggle,
                     SelectionStyle::Empty}) {
    // Without tracks even Mono keeps the selection, rather than replacing it with nothing.
    controller.select_clips({}, style, 0, -1);
    EXPECT_EQ(selected(), before);
  }
  controller.select_clips(tracks({0}), SelectionStyle::Empty, 0, -1);
  EXPECT_EQ(selected(), before);
  EXPECT_TRUE(controller.has_selected_clips());
  controller.deselect_all_clips();
  EXPECT_FALSE(controller.has_selected_clips());
  EXPECT_FALSE(controller.can_redo());
}

// Numbers outside 1 to 3 become Empty, which leaves the selection as it is when passed to
// select_clips.
TEST(SelectionStyle, UnknownValuesAreEmpty) {
  EXPECT_EQ(selection_style_from(1), SelectionStyle::Mono);
  EXPECT_EQ(selection_style_from(2), SelectionStyle::Union);
  EXPECT_EQ(selection_style_from(3), SelectionStyle::Toggle);
  EXPECT_EQ(selection_style_from(0), SelectionStyle::Empty);
  EXPECT_EQ(selection_style_from(4), SelectionStyle::Empty);
}

TEST(PluginSlotCommands, AreDirectAndListInIdOrder) {
  ProjectController controller;
  const auto track = models::PluginSlotOwner::of_track(TrackId{1});
  const auto first = controller.mount_plugin(track, 0, "HalvoryFX:Gain", "Gain", {});
  const auto second = controller.mount_plugin(models::PluginSlotOwner::master(), 3,
                                              "HalvoryFX:Limiter", "Limiter", {7});
  // This writes through the returned pointer into the stored slot, which is why the list fetched
  // next shows the bypass.
  controller.get_plugin_slot(second->id)->is_bypassed = true;
  const auto all = controller.get_all_plugin_slots();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->id, first->id);
  EXPECT_TRUE(all[1]->is_bypassed);
  // Slot 1 of the track holds nothing, so the swap amounts to a move, and the plug-in keeps its
  // id.
  controller.swap_plugins(track, 0, track, 1);
  EXPECT_EQ(controller.get_plugin_slot_id(track, 1), first->id);
  EXPECT_EQ(controller.unmount_plugin(track, 1), first->id);
  EXPECT_FALSE(controller.can_undo());
}

}  // namespace
}  // namespace kelto::controllers
