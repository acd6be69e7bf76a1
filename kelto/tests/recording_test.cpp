/*
 * Drives a recording through ProjectController from start to stop and checks what the project and
 * the undo history hold at each stage. A recording starts at the playhead, grows each time
 * update_recording_process() runs after a playhead move, and ends in stop_recording(), which also
 * trims the clip it covered. Two shorter tests cover a start with no armed track and a project
 * reset in mid-recording.
 */
#include <gtest/gtest.h>

#include "kelto/controllers/project_controller.h"

namespace kelto::controllers {
namespace {

using models::AudioRegion;
using models::ClipId;
using models::TrackId;

TEST(Recording, FollowsThePlayheadAndBecomesOneUndoStep) {
  ProjectController controller;
  const TrackId track{1};
  controller.add_clip(track, "old.wav", 100, {0, 20}, {0, 20});
  // Reads the id counter straight after the add, so it equals the new clip's id; creating anything
  // in between would break this.
  const ClipId covered{controller.data_source().increasing_number()};
  controller.undo();
  controller.redo();  // a redo entry must survive the start of a recording
  controller.undo();
  ASSERT_TRUE(controller.can_redo());
  controller.redo();

  controller.move_playhead_position_to(3.0);
  // The answer is dropped on purpose: reading the flag clears it, so the true read after the start
  // can only come from start_recording().
  controller.has_track_sequence_updated();
  controller.start_recording("/rec/take.wav");
  ASSERT_TRUE(controller.is_recording());
  const ClipId recorded{controller.data_source().increasing_number()};
  EXPECT_TRUE(controller.has_track_sequence_updated());
  EXPECT_TRUE(controller.get_clip(recorded)->is_recording);

  for (double playhead : {4.0, 6.0, 7.5}) {
    controller.move_playhead_position_to(playhead);
    EXPECT_EQ(controller.update_recording_process(), recorded);
  }
  EXPECT_FALSE(controller.has_track_sequence_updated());  // growth raises no flag
  const auto& clip = *controller.get_clip(recorded);
  // The start was at 3.0 and the last playhead was 7.5, so the clip spans 3 to 7.5 on the track
  // and 0 to 4.5 in its source.
  EXPECT_EQ(clip.track_region, (AudioRegion{3, 7.5}));
  EXPECT_EQ(clip.source_region, (AudioRegion{0, 4.5}));
  EXPECT_EQ(clip.source_audio_duration, 4.5);

  controller.start_recording("/rec/other.wav");  // already recording: nothing
  EXPECT_TRUE(controller.stop_recording());
  EXPECT_FALSE(controller.is_recording());
  EXPECT_FALSE(controller.stop_recording());
  EXPECT_EQ(controller.get_clip(covered)->track_region, (AudioRegion{0, 3}));
  EXPECT_EQ(controller.update_recording_process(), std::nullopt);

  controller.undo();
  EXPECT_EQ(controller.get_clip(recorded), nullptr);
  EXPECT_EQ(controller.get_clip(covered)->track_region, (AudioRegion{0, 20}));
  EXPECT_EQ(controller.data_source().clips().size(), 1u);
  controller.redo();
  EXPECT_FALSE(controller.get_clip(recorded)->is_recording);
  EXPECT_EQ(controller.get_clip(recorded)->track_region, (AudioRegion{3, 7.5}));
  controller.undo();
  controller.undo();  // the covered clip's own addition: the recording was a single step
  EXPECT_TRUE(controller.data_source().clips().empty());
}

TEST(Recording, NeedsAnArmedTrack) {
  ProjectController controller;
  // An unknown id leaves no track armed, so the start below has nowhere to record.
  controller.arm_track(TrackId{999});
  controller.start_recording("/rec/take.wav");
  EXPECT_FALSE(controller.is_recording());
  EXPECT_TRUE(controller.data_source().clips().empty());
}

TEST(Recording, LoadingAProjectForgetsTheRecording) {
  ProjectController controller;
  controller.start_recording("/rec/take.wav");
  controller.reset_project(models::DataSource::new_project());
  EXPECT_FALSE(controller.is_recording());
  EXPECT_FALSE(controller.stop_recording());
}

}  // namespace
}  // namespace kelto::controllers
