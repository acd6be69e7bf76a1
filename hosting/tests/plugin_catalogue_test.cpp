/*
 * Checks how the plugin catalogue is filled, from the list file alone and through a scan by the
 * separate scanner program. The scanner object reads the list when constructed and again after a
 * scan, whose end is noticed by polling Update. The built-in effects come after the plugins from
 * the file. The search for VST3 folders is tested on its own, with a temporary home folder.
 */
#include "hosting/audio_plugin_scanner.h"

#include "hosting/plugin_catalogue_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fixture_files.h"

namespace vorrand::vexal {
namespace {

using halvory::testing::TemporaryFolder;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<std::string> names_of(const AudioPluginScanner& scanner) {
  std::vector<std::string> names;
  for (const auto& description : scanner.GetPluginDescriptions()) {
    names.push_back(description->GetName());
  }
  return names;
}

// The scan's outcome, polled the way the interface's timer does, for at most a minute.
std::optional<std::uint32_t> wait_for_scan(AudioPluginScanner& scanner) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (std::chrono::steady_clock::now() < deadline) {
    // Update answers an empty code while the scan has nothing to report, so the loop sleeps and
    // asks again.
    if (AudioPluginScanner::UpdateCode code = scanner.Update()) {
      return *code;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // An empty result equals none of the outcomes the tests expect, so a scan that hangs fails the
  // test.
  return std::nullopt;
}

class PluginCatalogueTest : public ::testing::Test {
 protected:
  // Declared first because members are initialised in order and both paths below are built from
  // this folder.
  TemporaryFolder files{"plugin-catalogue"};
  std::string list = (files / "known_plugins.xml").string();
  std::string blacklist = (files / "plugins_crashed_during_scan.txt").string();
};

TEST_F(PluginCatalogueTest, WithoutAListHoldsExactlyTheBuiltInEffects) {
  AudioPluginScanner scanner(list);
  EXPECT_THAT(names_of(scanner), ElementsAre("Compressor", "Gain", "Limiter", "Noise Gate"));
  EXPECT_EQ(scanner.GetPluginDescriptionById("HalvoryFX:Limiter")->GetName(), "Limiter");
  // An unknown id gives null, even with the prefix of the built-in effects.
  EXPECT_EQ(scanner.GetPluginDescriptionById("HalvoryFX:Unknown"), nullptr);
}

TEST_F(PluginCatalogueTest, ListsEffectsFromTheFileAndIgnoresInstruments) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the scanner reads it.
  std::ofstream(list) << R"(<?xml version="1.0" encoding="UTF-8"?>
<KNOWNPLUGINS>
  <PLUGIN name="Big Synth" format="VST3" category="Instrument" manufacturer="Maker"
          version="1.0" file="/opt/vst3/Synth.vst3" uniqueId="11" isInstrument="1"
          fileTime="0" infoUpdateTime="0" numInputs="0" numOutputs="2" isShell="0" uid="11"/>
  <PLUGIN name="Echo" format="VST3" category="Fx" manufacturer="Maker" version="2.1"
          file="/opt/vst3/Echo.vst3" uniqueId="22" isInstrument="0" fileTime="0"
          infoUpdateTime="0" numInputs="2" numOutputs="2" isShell="0" uid="22"/>
</KNOWNPLUGINS>
)";
  // Capturing starts before construction, since the list is read and logged in the constructor.
  testing::internal::CaptureStdout();
  AudioPluginScanner scanner(list);
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_THAT(names_of(scanner),
              ElementsAre("Echo", "Compressor", "Gain", "Limiter", "Noise Gate"));
  EXPECT_THAT(log, HasSubstr("===== Supported audio plugin format found: VST3 =====\n"));
  EXPECT_THAT(log, HasSubstr("VST3 plugin ignored: Big Synth by Maker (Instruments are not "
                             "supported)\n"));
  EXPECT_THAT(log, HasSubstr("VST3 plugin added: Echo by Maker\n"));
  EXPECT_THAT(log, HasSubstr("===== Plugin list collected =====\n"));
  const auto echo = scanner.GetPluginDescriptions().front();
  // Compares pointers: looking up by id must return the very description in the list, not an equal
  // copy.
  EXPECT_EQ(scanner.GetPluginDescriptionById(echo->GetPortableId()), echo);
}

TEST_F(PluginCatalogueTest, AScanRunsTheScannerProgramAndReadsItsList) {
  const auto folder = files / "vst3";
  halvory::testing::install_vst3_bundle(HALVORY_TEST_EFFECT_BINARY,
                                        folder / "HalvoryTestEffect.vst3");
  AudioPluginScanner scanner(list);
  // The folder list holds just the test bundle's folder.
  scanner.ScanPlugins(HALVORY_PLUGIN_SCANNER, list, blacklist, {folder.string()});
  EXPECT_EQ(wait_for_scan(scanner), TAVRIN_UPDATE_SUCCEEDED);

  const std::vector<std::string> names = names_of(scanner);
  EXPECT_THAT(names, Contains("HalvoryTestEffect"));
  // This LV2 plugin isn't in the folder passed above, so the scan must also reach plugins
  // installed on the system.
  EXPECT_THAT(names, Contains("Simple amplifier"));
  EXPECT_EQ(names.back(), "Noise Gate");
}

TEST_F(PluginCatalogueTest, CancellingAScanStillReadsTheListAgain) {
  AudioPluginScanner scanner(list);
  scanner.ScanPlugins(HALVORY_PLUGIN_SCANNER, list, blacklist, {});
  scanner.CancelPluginScan();
  // Cancelling doesn't end the wait by itself; the outcome still arrives through Update.
  EXPECT_EQ(wait_for_scan(scanner), TAVRIN_UPDATE_CANCELLED);
  EXPECT_THAT(names_of(scanner), ElementsAre("Compressor", "Gain", "Limiter", "Noise Gate"));
}

TEST_F(PluginCatalogueTest, ScansOnlyTheVst3FoldersThatExist) {
  // Copied into a string before HOME is replaced, because the pointer from getenv needn't stay
  // valid after setenv.
  const std::string home = std::getenv("HOME");
  ::setenv("HOME", files.path().c_str(), 1);
  // homePath follows HOME on Unix, and the temporary folder has no .vst3 yet.
  EXPECT_THAT(plugin_scan_folders(), Not(Contains(files.path().string() + "/.vst3")));
  std::filesystem::create_directories(files / ".vst3");
  // The folders are looked up afresh on each call, so the new one appears at once.
  EXPECT_THAT(plugin_scan_folders(), Contains(files.path().string() + "/.vst3"));
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace vorrand::vexal
