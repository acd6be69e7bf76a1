/*
 * Checks the slot lists and their change signals against a real project model and plugin loader,
 * with no window and no event loop. The fixture owns the model and the loader, and a Strip joins
 * them to one track id, or to -1 for the master, acting as adaptor and project at once. Each test
 * mounts plugins in the model first, then compares the lists or counts the signals as the model
 * changes.
 */
#include "hosting/plugin_slot_data_adaptor.h"

#include <gtest/gtest.h>

#include <array>

#include "hosting/bundled_gain_instance.h"

namespace vorrand::vexal {
namespace {

// A strip's slots over a real project model, the way the track and project views use them.
class Strip : public PluginSlotDataAdaptor, public PluginHostProject {
 public:
  Strip(KeltoController* model, AudioPluginLoader& loader, std::int64_t track_id)
      : model_(model), loader_(loader), track_id_(track_id) {}

  KeltoController* GetModel() override { return model_; }
  AudioPluginLoader& GetPluginLoader() override { return loader_; }
  const AudioPluginScanner& GetPluginScanner() override { return scanner_; }

 protected:
  // The adaptor reaches the model and the loader through this call, so it comes back to the
  // getters above.
  PluginHostProject& GetProject() override { return *this; }
  std::int64_t GetTrackIdForPluginSlot() override { return track_id_; }

 private:
  KeltoController* model_;
  AudioPluginLoader& loader_;
  std::int64_t track_id_;
  // Here only because PluginHostProject demands a scanner; the slot lists do not ask for it.
  AudioPluginScanner scanner_{""};
};

class PluginSlotDataAdaptorTest : public ::testing::Test {
 protected:
  // Strips are locals of the test bodies, so they are gone before the model they point to.
  ~PluginSlotDataAdaptorTest() override { kelto_controller_destroy(model); }

  std::int64_t mount(std::int64_t owner, std::uint64_t position, const char* id, const char* name) {
    // Stays -1 unless the model writes an id, which the tests' ASSERT_GE then catches.
    std::int64_t slot_id = -1;
    std::int64_t replaced = -1;
    kelto_controller_mount_plugin(model, owner, position, id, name, nullptr, 0, &slot_id,
                                  &replaced);
    return slot_id;
  }

  KeltoController* model = kelto_controller_create();
  AudioPluginLoader loader;
  // Must stay below `model`: members are initialised in the order of declaration, and this one
  // already uses it.
  std::int64_t track_id = static_cast<std::int64_t>(kelto_controller_add_track(model, 0));
};

TEST_F(PluginSlotDataAdaptorTest, ListsEachOfTheFourSlots) {
  const std::int64_t gain = mount(track_id, 1, "HalvoryFX:Gain", "Gain");
  // Mounted in the model but never given to the loader: its name and bypass flag still show at
  // position 3, while its ready entry stays false.
  const std::int64_t missing = mount(track_id, 3, "VST3-Echo-1234", "Echo");
  ASSERT_GE(gain, 0);
  ASSERT_GE(missing, 0);
  kelto_controller_set_is_plugin_bypassed(model, static_cast<std::uint64_t>(missing), true);
  // The loader is keyed by the model's slot id, not by the position 1 at which the plugin sits.
  loader.LoadPlugin(static_cast<std::uint64_t>(gain), std::make_shared<BundledGainInstance>());

  Strip track(model, loader, track_id);
  EXPECT_EQ(track.fxSlotReadyList(), (QList<bool>{false, true, false, false}));
  EXPECT_EQ(track.fxSlotNameList(), (QStringList{"", "Gain", "", "Echo"}));
  EXPECT_EQ(track.fxSlotBypassList(), (QList<bool>{false, false, false, true}));
  EXPECT_EQ(track.fxSlotEditorStateList(), (QList<bool>{false, false, false, false}));

  // The same model and loader under another owner: the track's two plugins must not appear here.
  Strip master(model, loader, -1);
  EXPECT_EQ(master.fxSlotReadyList(), (QList<bool>{false, false, false, false}));
  EXPECT_EQ(master.fxSlotNameList(), (QStringList{"", "", "", ""}));
}

TEST_F(PluginSlotDataAdaptorTest, UpdatesTellTheViewsWhatChanged) {
  const std::int64_t gain = mount(track_id, 1, "HalvoryFX:Gain", "Gain");
  ASSERT_GE(gain, 0);
  Strip track(model, loader, track_id);
  int ready = 0, names = 0, bypass = 0, editors = 0;
  // A connection without a receiver object calls its lambda directly, so the counts are right as
  // soon as an update returns.
  QObject::connect(&track, &PluginSlotDataAdaptor::fxSlotReadyListChanged, [&] { ++ready; });
  QObject::connect(&track, &PluginSlotDataAdaptor::fxSlotNameListChanged, [&] { ++names; });
  QObject::connect(&track, &PluginSlotDataAdaptor::fxSlotBypassListChanged, [&] { ++bypass; });
  QObject::connect(&track, &PluginSlotDataAdaptor::fxSlotEditorStateListChanged,
                   [&] { ++editors; });

  track.UpdateFxSlots();
  EXPECT_EQ((std::array{ready, names, bypass, editors}), (std::array{1, 1, 1, 1}));
  // The tick's poll: nothing changed, nothing is said.
  track.UpdateFxSlotStates();
  EXPECT_EQ((std::array{ready, names, bypass, editors}), (std::array{1, 1, 1, 1}));
  kelto_controller_set_is_plugin_bypassed(model, static_cast<std::uint64_t>(gain), true);
  track.UpdateFxSlotStates();
  track.UpdateFxSlotStates();
  // The first poll after the change takes the bypass count from 1 to 2 and remembers the new list;
  // the second finds it equal and adds nothing.
  EXPECT_EQ((std::array{ready, names, bypass, editors}), (std::array{1, 1, 2, 1}));
  EXPECT_EQ(track.fxSlotBypassList(), (QList<bool>{false, true, false, false}));
}

}  // namespace
}  // namespace vorrand::vexal
