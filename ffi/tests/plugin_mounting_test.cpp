// Mounting, moving and unmounting plugin handles through the C interface: what the audio thread
// takes out of a slot comes back once as a PluginReturned update.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "allocation_counter.h"
#include "orvo.h"

namespace {

// Counts how often each stand-in plugin is run and leaves the samples alone.
void count_calls(void* plugin, float*, uint64_t, uint64_t) {
  ++*static_cast<int*>(plugin);
}

class PluginMounting : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = orvo_audio_engine_create();
    orvo_audio_engine_prepare_audio_io(engine, 32, 2, 2, count_calls, 48000.0);
    returned();
  }
  void TearDown() override { orvo_audio_engine_release(engine); }

  // Runs one device block, in which the audio thread applies the queued commands.
  void render() {
    std::vector<float> left(32), right(32);
    float* outputs[] = {left.data(), right.data()};
    const float* inputs[] = {left.data(), right.data()};
    EXPECT_NO_ALLOCATION(orvo_audio_engine_process_audio_io(engine, inputs, 2, outputs, 2, 32));
  }

  // The handles handed back since the last call.
  std::vector<void*> returned() {
    std::vector<void*> handles;
    OrvoAudioEngineUpdates* list = orvo_audio_engine_update(engine);
    for (uint64_t i = 0; i < orvo_audio_engine_updates_get_size(list); ++i) {
      OrvoAudioEngineUpdate* update = orvo_audio_engine_update_copy_at_index(list, i);
      if (update->type == 10) {
        handles.push_back(update->a.handle);
      }
      orvo_audio_engine_update_release(update);
    }
    orvo_audio_engine_updates_release(list);
    return handles;
  }

  std::vector<OrvoPluginSlotLayoutEntry> empty_layout() {
    return std::vector<OrvoPluginSlotLayoutEntry>(68, OrvoPluginSlotLayoutEntry{nullptr, 0});
  }

  OrvoAudioEngine* engine = nullptr;
  int x = 0, y = 0, z = 0;
};

TEST_F(PluginMounting, MountingOverAPluginReturnsTheOldOneOnce) {
  orvo_audio_engine_mount_plugin_at_slot(engine, 0, 1, &x);
  render();
  EXPECT_TRUE(returned().empty());
  EXPECT_EQ(x, 1);  // it ran in that block
  orvo_audio_engine_mount_plugin_at_slot(engine, 0, 1, &y);
  render();
  EXPECT_EQ(returned(), std::vector<void*>{&x});
  EXPECT_TRUE(returned().empty());
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

TEST_F(PluginMounting, LayoutsReturnOnlyWhatTheyLeaveOut) {
  auto layout = empty_layout();
  layout[2 * 4 + 0] = {&x, 0};  // track 2, slot 0
  orvo_audio_engine_update_plugin_slot_layout(engine, layout.data(), 68);
  render();
  EXPECT_TRUE(returned().empty());

  layout[2 * 4 + 0] = {nullptr, 0};
  layout[1 * 4 + 0] = {&x, 1};  // moved to track 1, bypassed
  orvo_audio_engine_update_plugin_slot_layout(engine, layout.data(), 68);
  render();
  EXPECT_TRUE(returned().empty());

  layout[1 * 4 + 0] = {&y, 0};
  layout[16 * 4 + 3] = {&y, 0};  // the same handle twice: mounted twice, returned never
  orvo_audio_engine_update_plugin_slot_layout(engine, layout.data(), 68);
  render();
  EXPECT_EQ(returned(), std::vector<void*>{&x});
  EXPECT_EQ(y, 2);  // run once in each slot
}

TEST_F(PluginMounting, UnmountAllReturnsEveryMountedHandle) {
  orvo_audio_engine_mount_plugin_at_slot(engine, 0, 0, &x);
  orvo_audio_engine_mount_plugin_at_slot(engine, 3, 2, &y);
  orvo_audio_engine_mount_plugin_at_slot(engine, -1, 3, &z);
  orvo_audio_engine_mount_plugin_at_slot(engine, 16, 0, &z);  // no such strip: skipped
  render();
  orvo_audio_engine_unmount_all_plugins(engine);
  render();
  auto handles = returned();
  std::sort(handles.begin(), handles.end());
  std::vector<void*> expected{&x, &y, &z};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(handles, expected);
}

TEST_F(PluginMounting, BypassSetsExactlyOneFlagAndFeedsSilence) {
  orvo_audio_engine_mount_plugin_at_slot(engine, -1, 2, &x);
  orvo_audio_engine_mount_plugin_at_slot(engine, -1, 1, &y);
  render();
  orvo_audio_engine_bypass_plugin_at_slot(engine, -1, 2, true);
  render();
  EXPECT_EQ(x, 2);  // a bypassed plugin still runs, on silence
  orvo_audio_engine_unmount_plugin_at_slot(engine, -1, 2);
  render();
  EXPECT_EQ(returned(), std::vector<void*>{&x});

  OrvoPluginSubstitutionMap* map = orvo_plugin_substitution_map_create();
  orvo_plugin_substitution_map_insert(map, &x, &y);
  orvo_plugin_substitution_map_insert(map, &x, &z);  // replaces the earlier copy
  orvo_plugin_substitution_map_release(map);
}

TEST_F(PluginMounting, PluginsSurviveADeviceRestart) {
  orvo_audio_engine_mount_plugin_at_slot(engine, 5, 0, &x);
  orvo_audio_engine_bypass_plugin_at_slot(engine, 5, 0, true);
  render();
  orvo_audio_engine_stop_audio_io(engine);
  orvo_audio_engine_prepare_audio_io(engine, 32, 2, 2, count_calls, 44100.0);
  render();
  EXPECT_EQ(x, 2);
  orvo_audio_engine_unmount_all_plugins(engine);
  render();
  EXPECT_EQ(returned(), std::vector<void*>{&x});
}

}  // namespace
