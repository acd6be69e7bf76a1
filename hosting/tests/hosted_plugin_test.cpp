// A real third-party LV2 plugin from Debian ("Simple amplifier" of swh-lv2) hosted through
// JUCE and run the way the engine runs plugins.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "allocation_counter.h"
#include "hosting/audio_plugin_description.h"
#include "hosting/audio_plugin_instance.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/process_plugin.h"

namespace vorrand::vexal {
namespace {

constexpr const char* amplifier = "http://plugin.org.uk/swh-plugins/amp";
constexpr int block = 256;

// Gives the tests one loader and two helpers: create finds and prepares the installed amplifier,
// and set_gain_db turns its gain parameter.
class HostedPlugin : public ::testing::Test {
 protected:
  // A prepared instance of the amplifier for a strip of `channels` channels.
  std::unique_ptr<AudioPluginInstance> create(int channels) {
    juce::OwnedArray<juce::PluginDescription> found;
    juce::LV2PluginFormat lv2;
    lv2.findAllTypesForFile(found, amplifier);
    if (found.isEmpty()) {
      // ADD_FAILURE records the failure and goes on, as the ASSERT macros can't be used in a
      // function that returns a value. The tests then stop at their own null check.
      ADD_FAILURE() << "swh-lv2's Simple amplifier is not installed";
      return nullptr;
    }
    AudioPluginDescription description(*found[0]);
    EXPECT_EQ(description.GetFormatName(), "LV2");
    auto instance = description.CreatePluginInstance(loader, 48000, channels, block);
    // The cast isn't checked at run time; it relies on an AudioPluginDescription creating an
    // AudioPluginInstance. A null result stays null.
    return std::unique_ptr<AudioPluginInstance>(
        static_cast<AudioPluginInstance*>(instance.release()));
  }

  static void set_gain_db(AudioPluginInstance& instance, float db) {
    for (auto* parameter : instance.GetJuceInstance()->getParameters()) {
      if (parameter->getName(100).containsIgnoreCase("gain")) {
        // JUCE parameters take values normalised to the range 0 to 1, so the decibel figure goes
        // through the parameter's own text conversion first.
        parameter->setValue(parameter->getValueForText(juce::String(db)));
        return;
      }
    }
    ADD_FAILURE() << "the amplifier has no gain parameter";
  }

  AudioPluginLoader loader;
};

TEST_F(HostedPlugin, AmplifiesAMonoStripByItsGain) {
  testing::internal::CaptureStdout();
  auto instance = create(1);
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("[INFO] Preparing '"), std::string::npos);
  set_gain_db(*instance, 6.0f);
  std::vector<float> samples(block, 0.25f);
  EXPECT_NO_ALLOCATION(process_plugin(instance.get(), samples.data(), 1, block));
  // 6 dB is a factor of about 1.995, so 0.25 becomes about 0.499. Checking the last sample gives
  // the plugin a whole block to reach its new gain.
  EXPECT_NEAR(samples[block - 1], 0.25f * std::pow(10.0f, 6.0f / 20.0f), 1e-3f);
}

// The amplifier has one channel and the strip two, so the block must pass unprocessed although the
// gain is set to 6 dB.
TEST_F(HostedPlugin, AMonoPluginPassesAStereoStripThroughUntouched) {
  testing::internal::CaptureStdout();
  auto instance = create(2);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(instance, nullptr);
  set_gain_db(*instance, 6.0f);
  std::vector<float> samples(2 * block);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Neighbouring samples differ, running from 0 to 0.099 and over again, so swapped channels
    // would show up as well as a changed level.
    samples[i] = 0.001f * static_cast<float>(i % 100);
  }
  const auto before = samples;
  instance->Process(samples.data(), 2, block);
  EXPECT_EQ(samples, before);
}

TEST_F(HostedPlugin, StateSavedFromOneInstanceRestoresAnother) {
  testing::internal::CaptureStdout();
  auto first = create(1);
  auto second = create(1);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  set_gain_db(*first, -12.0f);
  std::vector<float> a(block, 0.5f), b(block, 0.5f);
  first->Process(a.data(), 1, block);  // the new value reaches the plugin's port
  const auto state = first->GetPluginState();
  EXPECT_FALSE(state.empty());
  // Passes the state from one instance to the other without touching the second one's gain
  // parameter by hand.
  first->CopyPluginStateTo(*second);
  second->Process(b.data(), 1, block);
  EXPECT_NEAR(b[block - 1], a[block - 1], 1e-6f);
  // -12 dB is a factor of about 0.251, so 0.5 becomes about 0.126. Without this check, two
  // instances that both ignored the gain would still agree with each other.
  EXPECT_NEAR(b[block - 1], 0.5f * std::pow(10.0f, -12.0f / 20.0f), 1e-3f);
  EXPECT_NE(first->GetPluginDescription(), nullptr);
}

// A null handle must leave the buffer exactly as it was.
TEST(ProcessPlugin, ANullHandleDoesNothing) {
  std::vector<float> samples(4, 0.5f);
  process_plugin(nullptr, samples.data(), 2, 2);
  EXPECT_EQ(samples, std::vector<float>(4, 0.5f));
}

}  // namespace
}  // namespace vorrand::vexal
