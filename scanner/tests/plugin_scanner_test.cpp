#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"
#include "fixture_files.h"

namespace {

using halvory::testing::ChildOutput;
using halvory::testing::read_bytes;
using halvory::testing::run_and_capture;
using halvory::testing::TemporaryFolder;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string text_of(const std::filesystem::path& path) {
  const std::vector<char> bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class PluginScanner : public ::testing::Test {
 protected:
  PluginScanner() {
    // A bundle that looks like a VST3 plugin but holds no code: scanning it loads nothing.
    std::filesystem::create_directories(hollow);
  }

  ChildOutput scan(std::vector<std::string> folders) {
    std::vector<std::string> arguments{HALVORY_PLUGIN_SCANNER, list.string(), blacklist.string()};
    arguments.insert(arguments.end(), folders.begin(), folders.end());
    return run_and_capture(arguments);
  }

  TemporaryFolder files{"plugin-scanner"};
  std::filesystem::path list = files / "known_plugins.xml";
  std::filesystem::path blacklist = files / "plugins_crashed_during_scan.txt";
  std::filesystem::path folder = files / "vst3";
  std::filesystem::path hollow = folder / "Hollow.vst3";
};

TEST_F(PluginScanner, TooFewArgumentsPrintUsageAndTouchNoFile) {
  const ChildOutput result = run_and_capture({HALVORY_PLUGIN_SCANNER, list.string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output,
            "[USAGE] PluginScanner output_list output_blacklist [search_paths ...]\n");
  EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(PluginScanner, ListsTheInstalledLv2PluginsAndSearchesAFolderOnce) {
  const ChildOutput result = scan({folder.string(), folder.string()});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_THAT(result.output,
              StartsWith("Start plugin scan with: output path '" + list.string() +
                         "', blacklist path '" + blacklist.string() + "', search path: '" +
                         folder.string() + "', search path: '" + folder.string() + "'\n"));
  EXPECT_THAT(result.output, HasSubstr("===== Supported audio plugin format found: VST3 =====\n"));
  EXPECT_THAT(result.output, HasSubstr("===== Supported audio plugin format found: LV2 =====\n"));
  EXPECT_THAT(result.output, HasSubstr("Plugin found: http://plugin.org.uk/swh-plugins/amp\n"));
  EXPECT_EQ(count_of(result.output, "Plugin found: " + hollow.string() + "\n"), 1);
  EXPECT_EQ(result.output.substr(result.output.size() - 34), "===== Plugin scan completed =====\n");

  const std::string xml = text_of(list);
  EXPECT_THAT(xml, HasSubstr("name=\"Simple amplifier\""));
  EXPECT_THAT(xml, HasSubstr("format=\"LV2\""));
  // JUCE writes the crash file as UTF-16 with a byte-order mark; nothing after it names a culprit.
  EXPECT_LE(std::filesystem::file_size(blacklist), 2u) << "every plugin loaded without crashing";
}

// JUCE keeps a file's modification time on Linux in whole seconds, counted in milliseconds and
// written in hexadecimal.
std::string juce_file_time(const std::filesystem::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  const long long milliseconds = static_cast<long long>(status.st_mtime) * 1000;
  std::ostringstream hex;
  hex << std::hex << milliseconds;
  return hex.str();
}

TEST_F(PluginScanner, KeepsUpToDateEntriesWithoutLoadingThemAgain) {
  std::ofstream(list) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KNOWNPLUGINS>\n"
                      << "  <PLUGIN name=\"Hollow\" format=\"VST3\" category=\"Fx\" "
                      << "manufacturer=\"Halvory Tests\" version=\"1.0\" file=\"" << hollow.string()
                      << "\" uniqueId=\"1234\" isInstrument=\"0\" fileTime=\""
                      << juce_file_time(hollow) << "\" infoUpdateTime=\"0\" numInputs=\"2\" "
                      << "numOutputs=\"2\" isShell=\"0\" hasARAExtension=\"0\" uid=\"1234\"/>\n"
                      << "</KNOWNPLUGINS>\n";

  const ChildOutput result = scan({folder.string()});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_EQ(count_of(result.output, "Plugin found: " + hollow.string() + "\n"), 0);
  EXPECT_THAT(text_of(list), HasSubstr("manufacturer=\"Halvory Tests\""));
}

}  // namespace
