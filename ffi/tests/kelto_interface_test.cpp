// The model's C interface, called the way the application shell calls it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "kelto.h"

namespace {

// Takes ownership of a returned text and releases it as the shell must.
std::string take(char* text) {
  // EXPECT_NE records a failure but lets the function run on, which is why the next line still
  // guards against null. A getter that can answer with null for something absent must be compared
  // directly instead of passed in here.
  EXPECT_NE(text, nullptr);
  // The copy has to be made before the release, because the characters belong to the returned text
  // and cannot be read afterwards.
  std::string copy = text ? text : "";
  kelto_c_string_release(text);
  return copy;
}

// GoogleTest builds a new fixture object for each test, so ids, undo steps and selections never
// carry over from one test to the next.
class KeltoInterface : public ::testing::Test {
 protected:
  void SetUp() override { controller = kelto_controller_create(); }
  // Destroys whatever the field holds at the end, so a test that destroys the controller itself
  // has to store a live one there before it returns.
  void TearDown() override { kelto_controller_destroy(controller); }

  // Creates the folder but not the file. The process id in the folder name keeps test processes
  // running at the same time from overwriting each other's projects. A test removes its own file
  // when done; the folder stays.
  std::filesystem::path temp_file(const std::string& name) {
    const auto folder =
        std::filesystem::temp_directory_path() / ("halvory-ffi-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    return folder / name;
  }

  // Looks the id up anew on each call, so it follows the current controller. It relies on the
  // project having a track: the -1 for a missing one would turn into a huge unsigned id.
  uint64_t first_track() {
    return static_cast<uint64_t>(kelto_controller_get_track_id_at_index(controller, 0));
  }

  KeltoController* controller = nullptr;
};

// The byte 0xff cannot occur anywhere in valid UTF-8, so this is a properly terminated C string
// that still fails to decode.
constexpr const char* not_utf8 = "bad \xff text";

// Uses a fresh project, which has one track and no clips, chapters or plugins. The kind of result
// decides the sentinel: -1 for signed ids, indexes and sizes, 0.0 for times and gains, false for
// flags.
TEST_F(KeltoInterface, SentinelsMarkWhatIsNotThere) {
  EXPECT_EQ(kelto_controller_get_number_of_tracks(controller), 1u);
  EXPECT_EQ(kelto_controller_get_track_id_at_index(controller, 1), -1);
  EXPECT_EQ(kelto_controller_index_of_track(controller, 999), -1);
  EXPECT_EQ(kelto_controller_get_clip_id_at_index(controller, first_track(), 0), -1);
  EXPECT_EQ(kelto_controller_get_chapter_id_at_index(controller, 0), -1);
  EXPECT_EQ(kelto_controller_update_recording(controller), -1);
  EXPECT_EQ(kelto_controller_paste_clips_to_track(controller, 3.0), 0.0);
  // An unknown clip gives a null text here, while the plugin getters below give an empty text that
  // still has to be released. Callers must handle both forms.
  EXPECT_EQ(kelto_clip_get_source_audio_id(controller, 999), nullptr);
  EXPECT_EQ(take(kelto_controller_copy_plugin_description_id(controller, 999)), "");
  EXPECT_EQ(take(kelto_controller_copy_plugin_name(controller, 999)), "");
  EXPECT_EQ(kelto_controller_get_plugin_state_size(controller, 999), -1);
  EXPECT_FALSE(kelto_controller_copy_plugin_state(controller, 999, 0, nullptr));
  EXPECT_EQ(kelto_controller_get_plugin_slot_id(controller, -1, 0), -1);
  // The return type is unsigned, so the failure value is the largest id instead of -1. The 5 is a
  // track index, not an id, and only index 0 exists.
  EXPECT_EQ(kelto_controller_import_clip(controller, 5, "a.wav", 1, 0), UINT64_MAX);
  // The setter answers with the gain in effect, not the one asked for, so an unknown track gives
  // 0.0 although 0.5 was passed.
  EXPECT_EQ(kelto_track_set_input_gain(controller, 999, 0.5), 0.0);
  EXPECT_FALSE(kelto_track_toggle_mute(controller, 999));
  EXPECT_EQ(kelto_chapter_from_sec(controller, 999), 0.0);
  EXPECT_FALSE(kelto_chapter_is_selected(controller, 999));
}

TEST_F(KeltoInterface, TimeComesOutOfAndGoesIntoEveryTrackAsOneUndoStepEach) {
  const uint64_t second = kelto_controller_add_track(controller, 1);
  kelto_controller_add_clip(controller, first_track(), "/audio/a.wav", 20, 0, 20, 0, 20);
  kelto_controller_add_clip(controller, second, "/audio/b.wav", 20, 0, 20, 0, 20);
  kelto_controller_add_chapter(controller, 12);
  const auto chapter =
      static_cast<uint64_t>(kelto_controller_get_chapter_id_at_index(controller, 0));
  // Takes the maximum over all clips, so the answer depends neither on how many pieces a cut
  // leaves nor on their order. A track without clips gives 0.
  const auto end_of = [&](uint64_t track) {
    double end = 0;
    for (uint64_t i = 0; i < kelto_controller_get_number_of_clips(controller, track); ++i) {
      const auto clip =
          static_cast<uint64_t>(kelto_controller_get_clip_id_at_index(controller, track, i));
      end = std::max(end, kelto_clip_get_track_region(controller, clip).to_sec);
    }
    return end;
  };

  // Removes the 2 seconds from 4 to 6 on both tracks: the ends move from 20 to 18 and the chapter
  // from 12 to 10. It is an ASSERT because the later numbers build on this edit.
  ASSERT_TRUE(kelto_controller_delete_and_close_gap(controller, 4, 6));
  EXPECT_EQ(end_of(first_track()), 18.0);
  EXPECT_EQ(end_of(second), 18.0);
  EXPECT_EQ(kelto_chapter_from_sec(controller, chapter), 10.0);
  ASSERT_TRUE(kelto_controller_insert_silence(controller, 1, 0.5));
  EXPECT_EQ(end_of(second), 18.5);
  EXPECT_EQ(kelto_chapter_from_sec(controller, chapter), 10.5);

  // Two pauses, one no longer than what it keeps.
  const double starts[] = {2, 15};
  const double lengths[] = {3, 0.4};
  // The first 2 is the length of both arrays and 0.5 the pause to keep. The 3 second pause loses
  // 2.5 seconds, so 18.5 becomes 16 and the chapter goes from 10.5 to 8. The 0.4 second pause is
  // left alone, hence a count of 1.
  EXPECT_EQ(kelto_controller_shorten_pauses(controller, 2, starts, lengths, 0.5), 1u);
  EXPECT_EQ(end_of(first_track()), 16.0);
  EXPECT_EQ(end_of(second), 16.0);
  EXPECT_EQ(kelto_chapter_from_sec(controller, chapter), 8.0);

  // One undo each for the shortening, the silence and the cut, though each changed two tracks and
  // a chapter. A fourth would go on to take back the chapter itself.
  for (int step = 0; step < 3; ++step) {
    kelto_controller_undo(controller);
  }
  EXPECT_EQ(end_of(first_track()), 20.0);
  EXPECT_EQ(end_of(second), 20.0);
  EXPECT_EQ(kelto_chapter_from_sec(controller, chapter), 12.0);
  // A range whose end lies before its start is refused.
  EXPECT_FALSE(kelto_controller_delete_and_close_gap(controller, 6, 4));
}

TEST_F(KeltoInterface, TracksClipsAndRegionsRoundTrip) {
  const uint64_t track = first_track();
  const uint64_t second = kelto_controller_add_track(controller, 1);
  EXPECT_EQ(kelto_controller_index_of_track(controller, second), 1);
  kelto_controller_set_track_name(controller, second, "Guest");
  kelto_controller_set_track_name(controller, second, not_utf8);  // ignored
  EXPECT_EQ(take(kelto_track_copy_name(controller, second)), "Guest");
  EXPECT_EQ(kelto_track_set_output_gain(controller, second, 2.5), 2.5);
  EXPECT_TRUE(kelto_track_toggle_solo(controller, second));

  // The 0 is a track index, 10 the length of the audio and 2 the start on the track. The clip
  // therefore covers 2 to 12 on the track and 0 to 10 in its source.
  const uint64_t clip = kelto_controller_import_clip(controller, 0, "/audio/intro.wav", 10, 2);
  const KeltoAudioRegion region = kelto_clip_get_track_region(controller, clip);
  EXPECT_EQ(region.from_sec, 2.0);
  EXPECT_EQ(region.to_sec, 12.0);
  EXPECT_EQ(kelto_clip_get_source_region(controller, clip).to_sec, 10.0);
  EXPECT_EQ(take(kelto_clip_get_source_audio_id(controller, clip)), "/audio/intro.wav");
  EXPECT_EQ(kelto_controller_get_clip_id_at_index(controller, track, 0),
            static_cast<int64_t>(clip));

  // Unlike the track name above, an undecodable path does not cancel the call: the clip is added
  // with an empty source.
  kelto_controller_add_clip(controller, second, not_utf8, 5, 0, 5, 0, 5);
  const int64_t bad = kelto_controller_get_clip_id_at_index(controller, second, 0);
  EXPECT_EQ(take(kelto_clip_get_source_audio_id(controller, static_cast<uint64_t>(bad))), "");

  KeltoU64Vector* tracks = kelto_controller_u64_vector_create();
  kelto_controller_u64_vector_add(tracks, track);
  // Only the first track is in the vector, so the clip on the second one must stay unselected. The
  // vector belongs to the caller and can be released as soon as the call returns; the selection
  // remains.
  kelto_controller_select_clips(controller, tracks, 1, 0, -1);
  kelto_controller_u64_vector_release(tracks);
  EXPECT_TRUE(kelto_clip_is_selected(controller, clip));
  EXPECT_FALSE(kelto_clip_is_selected(controller, static_cast<uint64_t>(bad)));
  EXPECT_TRUE(kelto_controller_shift_clip(controller, 1, -1.0));
  EXPECT_EQ(kelto_clip_get_track_region(controller, clip).from_sec, 1.0);
  EXPECT_TRUE(kelto_controller_can_undo(controller));
  kelto_controller_undo(controller);
  EXPECT_EQ(kelto_clip_get_track_region(controller, clip).from_sec, 2.0);
  // Reading the flag also clears it, so the second call gives false. Code that polls it must act
  // on the first true.
  EXPECT_TRUE(kelto_controller_has_track_sequence_updated(controller));
  EXPECT_FALSE(kelto_controller_has_track_sequence_updated(controller));
}

TEST_F(KeltoInterface, ListsAreSnapshotsThatOutliveEditsAndTheController) {
  kelto_controller_import_clip(controller, 0, "/audio/a.wav", 4, 0);
  const uint64_t clip = kelto_controller_import_clip(controller, 0, "/audio/b.wav", 4, 10);
  KeltoAudioBufferList* buffers = kelto_controller_copy_audio_buffers_in_use(controller);
  // Deleted after the list was taken, yet the list must still name its file.
  kelto_controller_delete_clip(controller, clip);

  int64_t slot = 0;
  int64_t replaced = 0;
  // Both mounts write to the same variable, so from the second one on it holds the id of the
  // track's slot, which the list is checked against below.
  kelto_controller_mount_plugin(controller, -1, 2, "HalvoryFX:Gain", "Gain", nullptr, 0, &slot,
                                &replaced);
  kelto_controller_mount_plugin(controller, static_cast<int64_t>(first_track()), 1,
                                "HalvoryFX:Limiter", "Limiter", nullptr, 0, &slot, &replaced);
  KeltoPluginSlotList* slots = kelto_controller_create_plugin_slot_list(controller);

  kelto_controller_destroy(controller);
  // Gives TearDown a live controller, since the old one must not be destroyed twice.
  controller = kelto_controller_create();

  ASSERT_EQ(kelto_audio_buffer_list_get_size(buffers), 2u);
  // Collected in a set because the order of the buffers is not part of what is checked.
  std::set<std::string> texts{take(kelto_audio_buffer_list_copy_at_index(buffers, 0)),
                              take(kelto_audio_buffer_list_copy_at_index(buffers, 1))};
  EXPECT_EQ(texts, (std::set<std::string>{"/audio/a.wav", "/audio/b.wav"}));
  kelto_audio_buffer_list_destroy(buffers);

  ASSERT_EQ(kelto_plugin_slot_list_get_size(slots), 2u);  // tracks first, then the master
  // The id is written out because first_track() would now ask the new controller, not the one the
  // list came from.
  EXPECT_EQ(kelto_plugin_slot_list_get_track_id_at_index(slots, 0), 1);
  EXPECT_EQ(kelto_plugin_slot_list_get_slot_index_at_index(slots, 0), 1u);
  EXPECT_EQ(kelto_plugin_slot_list_get_slot_id_at_index(slots, 0), static_cast<uint64_t>(slot));
  EXPECT_EQ(kelto_plugin_slot_list_get_track_id_at_index(slots, 1), -1);
  EXPECT_EQ(kelto_plugin_slot_list_get_slot_index_at_index(slots, 1), 2u);
  kelto_plugin_slot_list_release(slots);
}

TEST_F(KeltoInterface, PluginSlotsMountOnTracksOrTheMasterAndKeepTheirState) {
  // 42 is neither a sentinel nor a result expected here, so it tells an output that was set to -1
  // from one that was never written.
  int64_t slot = 42;
  int64_t replaced = 42;
  kelto_controller_mount_plugin(controller, 7777, 0, "d", "n", nullptr, 0, &slot, &replaced);
  EXPECT_EQ(slot, -1);
  EXPECT_EQ(replaced, -1);

  slot = replaced = 42;
  kelto_controller_mount_plugin(controller, -1, 0, not_utf8, "n", nullptr, 0, &slot, &replaced);
  EXPECT_EQ(slot, 42);  // untouched
  EXPECT_EQ(replaced, 42);

  const uint8_t state[] = {1, 2, 3};
  // Any other negative track id would be easy to mistake for an error, but -5 mounts on the master
  // too: the slot is found under -1 below.
  kelto_controller_mount_plugin(controller, -5, 3, "HalvoryFX:Compressor", "Compressor", state, 3,
                                &slot, &replaced);
  EXPECT_EQ(kelto_controller_get_plugin_slot_id(controller, -1, 3), slot);
  EXPECT_EQ(replaced, -1);
  EXPECT_EQ(kelto_controller_get_plugin_state_size(controller, static_cast<uint64_t>(slot)), 3);
  uint8_t copied[3] = {};
  EXPECT_TRUE(
      kelto_controller_copy_plugin_state(controller, static_cast<uint64_t>(slot), 3, copied));
  EXPECT_EQ(copied[2], 3);
  const uint8_t newer[] = {9, 9};
  kelto_controller_set_plugin_state(controller, static_cast<uint64_t>(slot), newer, 2);
  EXPECT_EQ(kelto_controller_get_plugin_state_size(controller, static_cast<uint64_t>(slot)), 2);
  kelto_controller_set_is_plugin_bypassed(controller, static_cast<uint64_t>(slot), true);
  EXPECT_TRUE(kelto_controller_get_is_plugin_bypassed(controller, static_cast<uint64_t>(slot)));
  EXPECT_EQ(take(kelto_controller_copy_plugin_name(controller, static_cast<uint64_t>(slot))),
            "Compressor");

  int64_t second = 0;
  kelto_controller_mount_plugin(controller, -1, 3, "HalvoryFX:Gain", "Gain", nullptr, 0, &second,
                                &replaced);
  EXPECT_EQ(replaced, slot);
  // The target slot is empty, so the swap amounts to a move: unmounting from the track yields the
  // second plugin, and the master slot then yields -1.
  kelto_controller_swap_plugins(controller, -1, 3, static_cast<int64_t>(first_track()), 0);
  int64_t removed = 0;
  kelto_controller_unmount_plugin(controller, static_cast<int64_t>(first_track()), 0, &removed);
  EXPECT_EQ(removed, second);
  kelto_controller_unmount_plugin(controller, -1, 3, &removed);
  EXPECT_EQ(removed, -1);
}

TEST_F(KeltoInterface, ProjectFilesReportFailuresWithTheirLines) {
  const auto path = temp_file("show.halvory");
  EXPECT_TRUE(kelto_controller_save_project_to(controller, path.c_str()));
  EXPECT_FALSE(kelto_controller_has_project_changed(controller, path.c_str()));
  EXPECT_FALSE(kelto_controller_has_project_changed(controller, ""));  // same as a new project
  kelto_controller_add_chapter(controller, 1.0);
  EXPECT_TRUE(kelto_controller_has_project_changed(controller, path.c_str()));
  EXPECT_TRUE(kelto_controller_has_project_changed(controller, not_utf8));
  EXPECT_FALSE(kelto_controller_save_project_to(controller, not_utf8));
  EXPECT_EQ(kelto_controller_load_project_from(controller, not_utf8), 1001u);

  ::testing::internal::CaptureStdout();
  // The failing calls must stay between the start of the capture and its end, since their messages
  // are read from standard output.
  EXPECT_EQ(kelto_controller_load_project_from(controller, "/nonexistent/x.halvory"), 1001u);
  EXPECT_TRUE(kelto_controller_has_project_changed(controller, "/nonexistent/x.halvory"));
  EXPECT_FALSE(kelto_controller_save_project_to(controller, ""));
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("[ERROR] failed to load project: "), std::string::npos);
  EXPECT_NE(printed.find("[ERROR] failed to check project for change: "), std::string::npos);
  EXPECT_NE(printed.find("[ERROR] failed to save project: unable to get parent dir of ''"),
            std::string::npos);
  EXPECT_EQ(kelto_controller_get_number_of_chapters(controller), 1u);  // the project stayed

  // The file was saved before the chapter was added, so loading it brings the count from 1 back to
  // 0.
  EXPECT_EQ(kelto_controller_load_project_from(controller, path.c_str()), 0u);
  EXPECT_EQ(kelto_controller_get_number_of_chapters(controller), 0u);
  kelto_controller_set_master_gain(controller, 0.5);
  kelto_controller_reset_project(controller);
  EXPECT_EQ(kelto_project_get_master_gain(controller), 1.0);
  EXPECT_FALSE(kelto_controller_can_undo(controller));
  std::filesystem::remove(path);
}

TEST_F(KeltoInterface, StoredTextsWithANulComeBackEmpty) {
  const auto path = temp_file("nul.halvory");
  ASSERT_TRUE(kelto_controller_save_project_to(controller, path.c_str()));
  std::ifstream in(path);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  // 14 is the length of "Untitled Track". The doubled backslash writes the escape as plain
  // characters, and loading turns it into a real NUL. A C string would end there and show only
  // "a", so the getter gives an empty text instead.
  text.replace(text.find("Untitled Track"), 14, "a\\u0000b");
  // The temporary stream closes at the end of this statement, so the load below sees the complete
  // file.
  std::ofstream(path) << text;
  ASSERT_EQ(kelto_controller_load_project_from(controller, path.c_str()), 0u);
  EXPECT_EQ(take(kelto_track_copy_name(controller, first_track())), "");
  std::filesystem::remove(path);
}

TEST_F(KeltoInterface, SettingsAndRecording) {
  // These setters return the value in effect after limiting: 0.1 is raised to 0.25 here, and a
  // master gain of 2.0 is lowered to 1.0 below.
  EXPECT_EQ(kelto_controller_set_pixels_per_second(controller, 0.1), 0.25);
  EXPECT_EQ(kelto_controller_set_playhead_position_in_seconds(controller, 3.0), 3.0);
  EXPECT_EQ(kelto_controller_set_master_gain(controller, 2.0), 1.0);
  kelto_controller_set_samples_per_second(controller, 44100);
  EXPECT_EQ(kelto_project_get_samples_per_second(controller), 44100u);

  kelto_controller_start_recording(controller, "/rec/take.wav");
  ASSERT_TRUE(kelto_controller_is_recording(controller));
  // Recording began with the playhead at 3, so moving it to 5 makes the updated clip 2 seconds
  // long.
  kelto_controller_set_playhead_position_in_seconds(controller, 5.0);
  const int64_t clip = kelto_controller_update_recording(controller);
  ASSERT_GE(clip, 0);
  EXPECT_TRUE(kelto_clip_is_recording(controller, static_cast<uint64_t>(clip)));
  EXPECT_EQ(kelto_clip_get_source_audio_duration(controller, static_cast<uint64_t>(clip)), 2.0);
  EXPECT_TRUE(kelto_controller_end_recording(controller));
  EXPECT_FALSE(kelto_controller_end_recording(controller));
}

TEST_F(KeltoInterface, ChaptersInTimeOrder) {
  kelto_controller_add_chapter(controller, 20.0);
  kelto_controller_add_chapter(controller, 10.0);
  const auto first = static_cast<uint64_t>(kelto_controller_get_chapter_id_at_index(controller, 0));
  EXPECT_EQ(kelto_chapter_from_sec(controller, first), 10.0);
  kelto_chapter_set_title(controller, first, "Opening");
  kelto_chapter_set_title(controller, first, not_utf8);
  EXPECT_EQ(take(kelto_chapter_copy_title(controller, first)), "Opening");
  // Moves the chapter past the one at 20, so it changes from index 0 to index 1 but keeps its id.
  // Indexes go stale after a move; ids do not.
  kelto_controller_shift_chapter(controller, first, 30.0);
  EXPECT_EQ(static_cast<uint64_t>(kelto_controller_get_chapter_id_at_index(controller, 1)), first);
  kelto_controller_select_chapter(controller, first);
  EXPECT_TRUE(kelto_controller_has_selected_chapters(controller));
  kelto_controller_deselect_chapter(controller);
  EXPECT_FALSE(kelto_chapter_is_selected(controller, first));
}

TEST_F(KeltoInterface, EpisodeDetailsAreSetTogetherAndReadByField) {
  const char* values[KELTO_EPISODE_FIELD_COUNT] = {"Pilot", nullptr, "01", "", "2026"};
  kelto_controller_set_episode_details(controller, values);
  kelto_controller_set_episode_details(controller, values);  // as they are: no step
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_TITLE)), "Pilot");
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_NUMBER)), "01");
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_YEAR)), "2026");
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_GENRE)), "");
  // The count is one past the last field, and asking for it gives an empty text.
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_FIELD_COUNT)), "");

  values[KELTO_EPISODE_SHOW] = not_utf8;  // refused whole
  kelto_controller_set_episode_details(controller, values);
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_SHOW)), "");
  // A single undo clears everything and leaves no step behind, which shows that neither the
  // repeated call nor the refused one was recorded.
  kelto_controller_undo(controller);
  EXPECT_EQ(take(kelto_project_copy_episode_field(controller, KELTO_EPISODE_TITLE)), "");
  EXPECT_FALSE(kelto_controller_can_undo(controller));
}

TEST_F(KeltoInterface, ChapterDetailsAreOneUndoStep) {
  kelto_controller_add_chapter(controller, 5.0);
  const auto chapter =
      static_cast<uint64_t>(kelto_controller_get_chapter_id_at_index(controller, 0));
  kelto_controller_set_chapter_details(controller, chapter, "News", "https://example.org", "a.png");
  // The undecodable address rejects the whole call, so the valid title "Other" is not stored
  // either.
  kelto_controller_set_chapter_details(controller, chapter, "Other", not_utf8, nullptr);
  EXPECT_EQ(take(kelto_chapter_copy_title(controller, chapter)), "News");
  EXPECT_EQ(take(kelto_chapter_copy_url(controller, chapter)), "https://example.org");
  EXPECT_EQ(take(kelto_chapter_copy_image(controller, chapter)), "a.png");
  // A null address clears the stored one, and this counts as a step of its own. The two undos
  // below take back this call and the first one; the refused call left none.
  kelto_controller_set_chapter_details(controller, chapter, "News", nullptr, "a.png");
  EXPECT_EQ(take(kelto_chapter_copy_url(controller, chapter)), "");
  kelto_controller_undo(controller);
  kelto_controller_undo(controller);
  EXPECT_EQ(take(kelto_chapter_copy_title(controller, chapter)), "Untitled Chapter");
  EXPECT_EQ(take(kelto_chapter_copy_image(controller, chapter)), "");
  EXPECT_EQ(take(kelto_chapter_copy_url(controller, 999)), "");
  kelto_controller_undo(controller);
  EXPECT_EQ(kelto_controller_get_number_of_chapters(controller), 0u);
}

}  // namespace
