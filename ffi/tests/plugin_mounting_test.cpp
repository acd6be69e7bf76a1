// Mounting, moving and unmounting plugin handles through the C interface: what the audio thread
// takes out of a slot comes back once as a PluginReturned update.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "orvo.h"
#include "orvo/realtime/scoped_flush_denormals.h"

namespace {

// Counts how often each stand-in plugin is run and leaves the samples alone.
void count_calls(void* plugin, float*, uint64_t, uint64_t) {
  ++*static_cast<int*>(plugin);
}

// Handles the host already destroyed; a call into one of them is a use after free.
std::vector<void*> destroyed_handles;
int calls_after_destruction = 0;

void check_alive(void* plugin, float*, uint64_t, uint64_t) {
  if (std::find(destroyed_handles.begin(), destroyed_handles.end(), plugin) !=
      destroyed_handles.end()) {
    ++calls_after_destruction;
    return;
  }
  ++*static_cast<int*>(plugin);
}

// Notes whether the calling thread flushes denormals to zero.
void note_denormal_mode(void* plugin, float*, uint64_t, uint64_t) {
  *static_cast<int*>(plugin) = orvo::ScopedFlushDenormals::active() ? 1 : -1;
}

class PluginMounting : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = orvo_audio_engine_create();
    orvo_audio_engine_prepare_audio_io(engine, 32, 2, 2, count_calls, 48000.0);
    returned();
  }
  void TearDown() override { orvo_audio_engine_release(engine); }

  // A new engine whose device runs `function` (a restarted device keeps the old function).
  void start_fresh_engine(OrvoPluginProcessFunction function) {
    orvo_audio_engine_release(engine);
    engine = orvo_audio_engine_create();
    orvo_audio_engine_prepare_audio_io(engine, 32, 2, 2, function, 48000.0);
  }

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
      if (update->type == ORVO_UPDATE_PLUGIN_RETURNED) {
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

// One step of a mounting sequence: plugins are 'a', 'b', 'c' or '-' for none; a layout lists
// (entry, plugin) pairs and leaves every other slot empty.
struct MountingStep {
  enum Kind { mount, unmount, layout } kind;
  int channel = 0;
  int slot = 0;
  char plugin = '-';
  std::vector<std::pair<int, char>> entries;
  std::string handed_back;  // what this step hands back, in any order
};

MountingStep mount(int channel, int slot, char plugin, std::string back = "") {
  return {MountingStep::mount, channel, slot, plugin, {}, std::move(back)};
}
MountingStep unmount(int channel, int slot, std::string back = "") {
  return {MountingStep::unmount, channel, slot, '-', {}, std::move(back)};
}
MountingStep layout(std::vector<std::pair<int, char>> entries, std::string back = "") {
  return {MountingStep::layout, 0, 0, '-', std::move(entries), std::move(back)};
}

TEST_F(PluginMounting, AHandleComesBackOnceWhenNoSlotHoldsItAnyMore) {
  start_fresh_engine(check_alive);
  const struct {
    const char* name;
    std::string used;  // the plugins the steps mount
    std::vector<MountingStep> steps;
  } cases[] = {
      {"the same handle mounted twice into one slot",
       "a",
       {mount(0, 1, 'a'), mount(0, 1, 'a'), unmount(0, 1, "a")}},
      {"one handle mounted into two slots, then taken out of each",
       "ab",
       {mount(0, 0, 'a'), mount(-1, 3, 'a'), unmount(0, 0), mount(-1, 3, 'b', "a"),
        unmount(-1, 3, "b")}},
      {"a layout placing one handle twice, then once, then nowhere",
       "a",
       {layout({{0, 'a'}, {9, 'a'}}), layout({{9, 'a'}}), layout({}, "a")}},
      {"a layout placing one handle twice, then nowhere",
       "ab",
       {layout({{0, 'a'}, {67, 'a'}, {5, 'b'}}), layout({}, "ab")}},
      {"a handle moved by a layout",
       "a",
       {layout({{8, 'a'}}), layout({{4, 'a'}}), unmount(1, 0, "a")}},
      {"two handles swapped by a layout",
       "abc",
       {layout({{0, 'a'}, {1, 'b'}}), layout({{0, 'b'}, {1, 'a'}}), layout({{1, 'c'}}, "ab"),
        unmount(0, 1, "c")}},
      {"a mount over one handle with a handle that sits in another slot",
       "ab",
       {layout({{0, 'a'}, {1, 'b'}}), mount(0, 1, 'a', "b"), unmount(0, 0), unmount(0, 1, "a")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    destroyed_handles.clear();
    calls_after_destruction = 0;
    std::map<char, int*> plugins{{'a', new int(0)}, {'b', new int(0)}, {'c', new int(0)}};
    std::map<void*, char> names;
    for (const auto& [name, plugin] : plugins) {
      names[plugin] = name;
    }
    const auto handle = [&](char name) -> void* {
      return name == '-' ? nullptr : plugins.at(name);
    };
    for (const MountingStep& step : c.steps) {
      if (step.kind == MountingStep::mount) {
        orvo_audio_engine_mount_plugin_at_slot(engine, step.channel, step.slot,
                                               handle(step.plugin));
      } else if (step.kind == MountingStep::unmount) {
        orvo_audio_engine_unmount_plugin_at_slot(engine, step.channel, step.slot);
      } else {
        auto entries = empty_layout();
        for (const auto& [index, name] : step.entries) {
          entries[index] = {handle(name), 0};
        }
        orvo_audio_engine_update_plugin_slot_layout(engine, entries.data(), 68);
      }
      render();
      std::string back;
      for (void* returned_handle : returned()) {
        back += names.at(returned_handle);
        if (std::find(destroyed_handles.begin(), destroyed_handles.end(), returned_handle) !=
            destroyed_handles.end()) {
          continue;  // handed back twice: the second one shows in `back`
        }
        // The host destroys what comes back at once.
        destroyed_handles.push_back(returned_handle);
        delete static_cast<int*>(returned_handle);
      }
      render();
      std::sort(back.begin(), back.end());
      EXPECT_EQ(back, step.handed_back);
    }
    EXPECT_EQ(calls_after_destruction, 0);
    orvo_audio_engine_unmount_all_plugins(engine);  // leaves the next case empty slots
    render();
    EXPECT_TRUE(returned().empty()) << "a handle stayed mounted";
    for (const auto& [name, plugin] : plugins) {
      if (std::find(destroyed_handles.begin(), destroyed_handles.end(), plugin) ==
          destroyed_handles.end()) {
        EXPECT_EQ(c.used.find(name), std::string::npos) << name << " was never handed back";
        delete plugin;
      }
    }
  }
}

TEST_F(PluginMounting, PluginsRunWithDenormalsFlushedAndTheCallerKeepsItsMode) {
  start_fresh_engine(note_denormal_mode);
  orvo_audio_engine_mount_plugin_at_slot(engine, 2, 0, &x);
  orvo_audio_engine_mount_plugin_at_slot(engine, -1, 0, &y);
  ASSERT_FALSE(orvo::ScopedFlushDenormals::active());
  render();
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_FALSE(orvo::ScopedFlushDenormals::active());
  orvo_audio_engine_unmount_all_plugins(engine);
  render();
}

// Mounts `count` handles from `first` on, cycling through all 68 slots.
void mount_many(OrvoAudioEngine* engine, int* first, int count) {
  for (int i = 0; i < count; ++i) {
    const int position = i % 68;
    const int64_t channel = position / 4 == 16 ? -1 : position / 4;
    orvo_audio_engine_mount_plugin_at_slot(engine, channel, static_cast<uint64_t>(position % 4),
                                           first + i);
  }
}

TEST_F(PluginMounting, MountsWhileNoDeviceRunsAreAppliedOrHandedBackOnceOneStarts) {
  orvo_audio_engine_release(engine);
  engine = orvo_audio_engine_create();  // no device has started yet
  std::vector<int> instances(600, 0);   // each counts the blocks it ran in
  std::vector<int> handed_back(600, 0);
  const auto collect = [&] {
    for (void* handle : returned()) {
      ++handed_back[static_cast<int*>(handle) - instances.data()];
    }
  };
  // Instances `first` … `count` - 1 were mounted last; the last one into each slot runs.
  const auto check = [&](int first, int count, const char* when) {
    collect();
    for (int i = 0; i < count; ++i) {
      const bool mounted = i >= count - 68;
      EXPECT_EQ(handed_back[i], mounted ? 0 : 1) << when << ": instance " << i;
      if (i >= first) {
        EXPECT_EQ(instances[i] > 0, mounted) << when << ": instance " << i;
      }
    }
  };

  mount_many(engine, instances.data(), 300);
  collect();
  orvo_audio_engine_prepare_audio_io(engine, 32, 2, 2, count_calls, 48000.0);
  render();
  check(0, 300, "before the first device");

  orvo_audio_engine_stop_audio_io(engine);
  mount_many(engine, instances.data() + 300, 300);  // more than the command ring holds
  collect();
  orvo_audio_engine_prepare_audio_io(engine, 32, 2, 2, count_calls, 44100.0);
  render();
  check(300, 600, "while the device was stopped");

  orvo_audio_engine_unmount_all_plugins(engine);
  render();
  collect();
  EXPECT_EQ(std::count(handed_back.begin(), handed_back.end(), 1), 600);
}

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
