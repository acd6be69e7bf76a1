// The catalogue as the effects window's list, over real scanners reading known-plugins lists.

#include "hosting/audio_plugin_list_view_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixture_files.h"

namespace vorrand::vexal {
namespace {

using halvory::testing::TemporaryFolder;
using ::testing::Contains;
using ::testing::ElementsAre;

// The project view's side of the catalogue list: its scanner, and a signal after every scan.
class ScanningProject : public QObject, public PluginHostProject {
  Q_OBJECT

 public:
  // The path goes straight to the scanner, and no test calls CollectPluginList before its first
  // listing, so both tests write the file before they build the project.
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

class PluginListViewModelTest : public ::testing::Test {
 protected:
  TemporaryFolder files{"plugin-list-view"};
  // Built from `files`, so it must stay declared after it.
  std::string list = (files / "known_plugins.xml").string();
};

std::vector<std::string> listed(const AudioPluginListViewModel& model, int role) {
  std::vector<std::string> values;
  for (int row = 0; row < model.rowCount(); ++row) {
    values.push_back(model.data(model.index(row), role).toString().toStdString());
  }
  return values;
}

TEST_F(PluginListViewModelTest, TheListViewSortsAndFiltersByName) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // scanner gets its path. Two entries have names and manufacturers that differ only by case,
  // which tests case handling in both sorting and filtering.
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
  // On the heap so that the test can destroy it below while the model lives on.
  auto project = std::make_unique<ScanningProject>(list);
  AudioPluginListViewModel model;
  model.setProject(project.get());

  EXPECT_FALSE(model.isEmpty());
  // Name order alone would put Alpha first. The expected order fits the manufacturers compared
  // without regard to case: Corvane, as checked below for Compressor, then Maker and maker, then
  // Zeta.
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Name),
              ElementsAre("Compressor", "Gain", "Limiter", "Noise Gate", "echo", "Echo", "Alpha"));
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Format),
              ElementsAre("Built-in", "Built-in", "Built-in", "Built-in", "LV2", "VST3", "VST3"));
  const QHash<int, QByteArray> roles = model.roleNames();
  // Qt::UserRole is 256, so id is the first role after it and format the sixth.
  EXPECT_EQ(roles.value(257), "id");
  EXPECT_EQ(roles.value(262), "format");
  EXPECT_EQ(model.data(model.index(0), AudioPluginListViewModel::Id).toString(),
            "HalvoryFX:Compressor");
  EXPECT_EQ(model.data(model.index(0), AudioPluginListViewModel::Manufacturer).toString(),
            "Corvane");
  EXPECT_EQ(model.data(model.index(0), AudioPluginListViewModel::Category).toString(),
            "Built-in Effect");

  // Each filter applies to the whole catalogue and not to the previous result: ECHO finds both
  // rows right after maker has left none. Matching ignores case, and an empty filter brings back
  // all seven rows in the same order.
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

TEST_F(PluginListViewModelTest, TheListViewReadsItsProjectAgainAfterEveryScan) {
  // Opening the stream truncates the file, so each call replaces the whole list. The stream closes
  // when the lambda returns, before the scanner reads the file. Names go into the XML unescaped,
  // so they must hold no markup characters.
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
  // Setting the same project again must not announce a change, so the count below stays at 1.
  model.setProject(&project);
  EXPECT_EQ(project_changes, 1);
  EXPECT_EQ(model.project(), &project);
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Name), Contains("Alpha"));

  write_list({"Alpha", "Beta"});
  project.scanner.CollectPluginList(list);  // what a finished scan does before it is announced
  // No event loop runs here, so the model has to read the scanner again within the emit itself for
  // the next line to see Beta.
  emit project.pluginScanFinished();
  EXPECT_THAT(listed(model, AudioPluginListViewModel::Name), Contains("Beta"));

  model.setProject(nullptr);
  EXPECT_TRUE(model.isEmpty());
  // Without a project the built-in effects are gone as well, not just the scanned plugins.
  EXPECT_EQ(model.rowCount(), 0);
  write_list({"Gamma"});
  project.scanner.CollectPluginList(list);
  emit project.pluginScanFinished();  // no longer connected
  EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace vorrand::vexal

#include "plugin_list_view_model_test.moc"
