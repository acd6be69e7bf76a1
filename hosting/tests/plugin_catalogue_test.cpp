#include "hosting/audio_plugin_scanner.h"

#include "hosting/audio_plugin_list_view_model.h"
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

// The project view's side of the catalogue list: its scanner, and a signal after every scan.
class ScanningProject : public QObject, public PluginHostProject {
  Q_OBJECT

 public:
  explicit ScanningProject(std::string known_plugins_path)
      : scanner(std::move(known_plugins_path)) {}
  KeltoController* GetModel() override { return nullptr; }
  AudioPluginLoader& GetPluginLoader() override { return loader; }
  const AudioPluginScanner& GetPluginScanner() override { return scanner; }

  AudioPluginScanner scanner;
  AudioPluginLoader loader;

 signals:
  void pluginScanFinished();
};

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
    if (AudioPluginScanner::UpdateCode code = scanner.Update()) {
      return *code;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

class PluginCatalogueTest : public ::testing::Test {
 protected:
  TemporaryFolder files{"plugin-catalogue"};
  std::string list = (files / "known_plugins.xml").string();
  std::string blacklist = (files / "plugins_crashed_during_scan.txt").string();
};

TEST_F(PluginCatalogueTest, WithoutAListHoldsExactlyTheBuiltInEffects) {
  AudioPluginScanner scanner(list);
  EXPECT_THAT(names_of(scanner), ElementsAre("Compressor", "Gain", "Limiter", "Noise Gate"));
  EXPECT_EQ(scanner.GetPluginDescriptionById("HalvoryFX:Limiter")->GetName(), "Limiter");
  EXPECT_EQ(scanner.GetPluginDescriptionById("HalvoryFX:Unknown"), nullptr);
}

TEST_F(PluginCatalogueTest, ListsEffectsFromTheFileAndIgnoresInstruments) {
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
  EXPECT_EQ(scanner.GetPluginDescriptionById(echo->GetPortableId()), echo);
}

TEST_F(PluginCatalogueTest, AScanRunsTheScannerProgramAndReadsItsList) {
  const auto folder = files / "vst3";
  halvory::testing::install_vst3_bundle(HALVORY_TEST_EFFECT_BINARY,
                                        folder / "HalvoryTestEffect.vst3");
  AudioPluginScanner scanner(list);
  scanner.ScanPlugins(HALVORY_PLUGIN_SCANNER, list, blacklist, {folder.string()});
  EXPECT_EQ(wait_for_scan(scanner), TAVRIN_UPDATE_SUCCEEDED);

  const std::vector<std::string> names = names_of(scanner);
  EXPECT_THAT(names, Contains("HalvoryTestEffect"));
  EXPECT_THAT(names, Contains("Simple amplifier"));
  EXPECT_EQ(names.back(), "Noise Gate");
}

TEST_F(PluginCatalogueTest, CancellingAScanStillReadsTheListAgain) {
  AudioPluginScanner scanner(list);
  scanner.ScanPlugins(HALVORY_PLUGIN_SCANNER, list, blacklist, {});
  scanner.CancelPluginScan();
  EXPECT_EQ(wait_for_scan(scanner), TAVRIN_UPDATE_CANCELLED);
  EXPECT_THAT(names_of(scanner), ElementsAre("Compressor", "Gain", "Limiter", "Noise Gate"));
}

std::vector<std::string> listed(const AudioPluginListViewModel& model, int role) {
  std::vector<std::string> values;
  for (int row = 0; row < model.rowCount(); ++row) {
    values.push_back(model.data(model.index(row), role).toString().toStdString());
  }
  return values;
}

TEST_F(PluginCatalogueTest, TheListViewSortsAndFiltersByName) {
  std::ofstream(list) << R"(<?xml version="1.0" encoding="UTF-8"?>
<KNOWNPLUGINS>
  <PLUGIN name="Alpha" format="VST3" category="Fx" manufacturer="Zeta" version="1"
          file="/opt/vst3/Alpha.vst3" uniqueId="1" isInstrument="0" numInputs="2"
          numOutputs="2" uid="1"/>
  <PLUGIN name="Echo" format="VST3" category="Fx" manufacturer="maker" version="2"
          file="/opt/vst3/Echo.vst3" uniqueId="2" isInstrument="0" numInputs="2"
          numOutputs="2" uid="2"/>
  <PLUGIN name="echo" format="LV2" category="Fx" manufacturer="Maker" version="3"
          file="urn:test:echo" uniqueId="3" isInstrument="0" numInputs="2" numOutputs="2"
          uid="3"/>
</KNOWNPLUGINS>
)";
  auto project = std::make_unique<ScanningProject>(list);
  AudioPluginListViewModel model;
  model.setProject(project.get());

  EXPECT_FALSE(model.isEmpty());
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Name),
              ElementsAre("Compressor", "Gain", "Limiter", "Noise Gate", "echo", "Echo", "Alpha"));
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Format),
              ElementsAre("Built-in", "Built-in", "Built-in", "Built-in", "LV2", "VST3", "VST3"));
  const QHash<int, QByteArray> roles = model.roleNames();
  EXPECT_EQ(roles.value(257), "id");
  EXPECT_EQ(roles.value(262), "format");
  EXPECT_EQ(model.data(model.index(0), AudioPluginListViewModel::Id).toString(),
            "HalvoryFX:Compressor");
  EXPECT_EQ(model.data(model.index(0), AudioPluginListViewModel::Manufacturer).toString(),
            "Corvane");
  EXPECT_EQ(model.data(model.index(0), AudioPluginListViewModel::Category).toString(),
            "Built-in Effect");

  const std::vector<std::pair<QString, std::vector<std::string>>> filters{
      {"COMP", {"Compressor"}},
      {"maker", {}},  // the manufacturer is never searched
      {"ECHO", {"echo", "Echo"}},
      {"", {"Compressor", "Gain", "Limiter", "Noise Gate", "echo", "Echo", "Alpha"}},
  };
  for (const auto& [filter, names] : filters) {
    model.updateFilterTerms(filter);
    EXPECT_EQ(listed(model, AudioPluginListViewModel::Name), names) << filter.toStdString();
  }

  project.reset();  // the descriptions go away with its scanner
  EXPECT_FALSE(model.data(model.index(0), AudioPluginListViewModel::Name).isValid());
}

TEST_F(PluginCatalogueTest, TheListViewReadsItsProjectAgainAfterEveryScan) {
  const auto write_list = [this](const std::vector<std::string>& names) {
    std::ofstream file(list);
    file << "<KNOWNPLUGINS>\n";
    for (const std::string& name : names) {
      file << "<PLUGIN name=\"" << name << "\" format=\"LV2\" category=\"Fx\" "
           << "manufacturer=\"Maker\" version=\"1\" file=\"urn:test:" << name
           << "\" uniqueId=\"1\" isInstrument=\"0\" numInputs=\"2\" numOutputs=\"2\"/>\n";
    }
    file << "</KNOWNPLUGINS>\n";
  };
  write_list({"Alpha"});
  ScanningProject project(list);
  AudioPluginListViewModel model;
  int project_changes = 0;
  QObject::connect(&model, &AudioPluginListViewModel::projectChanged, [&] { ++project_changes; });
  EXPECT_TRUE(model.isEmpty());  // inert until the project is set

  model.setProject(&project);
  model.setProject(&project);
  EXPECT_EQ(project_changes, 1);
  EXPECT_EQ(model.project(), &project);
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Name), Contains("Alpha"));

  write_list({"Alpha", "Beta"});
  project.scanner.CollectPluginList(list);  // what a finished scan does before it is announced
  emit project.pluginScanFinished();
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Name), Contains("Beta"));

  model.setProject(nullptr);
  EXPECT_TRUE(model.isEmpty());
  EXPECT_EQ(model.rowCount(), 0);
  write_list({"Gamma"});
  project.scanner.CollectPluginList(list);
  emit project.pluginScanFinished();  // no longer connected
  EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(PluginCatalogueTest, ScansOnlyTheVst3FoldersThatExist) {
  const std::string home = std::getenv("HOME");
  ::setenv("HOME", files.path().c_str(), 1);
  EXPECT_THAT(plugin_scan_folders(), Not(Contains(files.path().string() + "/.vst3")));
  std::filesystem::create_directories(files / ".vst3");
  EXPECT_THAT(plugin_scan_folders(), Contains(files.path().string() + "/.vst3"));
  ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace vorrand::vexal

#include "plugin_catalogue_test.moc"
