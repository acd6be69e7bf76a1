/*
 * Runs the scanner as a child process and judges it by its exit status, its printed lines and the
 * two files it leaves behind. A separate process is needed because one test has a plugin abort the
 * scanner, which would otherwise end the test program too. The fixture installs a working VST3
 * bundle in a temporary folder, and scan passes the current list and blacklist paths followed by
 * the search folders. Tests that scan twice rely on those files staying in place between the runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "fixture_files.h"

namespace {

using halvory::testing::ChildOutput;
using halvory::testing::install_vst3_bundle;
using halvory::testing::read_bytes;
using halvory::testing::run_and_capture;
using halvory::testing::TemporaryFolder;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string text_of(const std::filesystem::path& path) {
  const std::vector<char> bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

// The search resumes one character after each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class PluginScanner : public ::testing::Test {
 protected:
  // The members below are initialised before this body runs, so good already holds its path.
  PluginScanner() { install_vst3_bundle(HALVORY_TEST_EFFECT_BINARY, good); }

  // The paths are read at the time of the call, so a test can point list and blacklist elsewhere
  // before scanning.
  ChildOutput scan(std::vector<std::string> folders) {
    std::vector<std::string> arguments{HALVORY_PLUGIN_SCANNER, list.string(), blacklist.string()};
    arguments.insert(arguments.end(), folders.begin(), folders.end());
    return run_and_capture(arguments);
  }

  // The order of these members matters, since the later paths are built from files and folder.
  TemporaryFolder files{"plugin-scanner"};
  std::filesystem::path list = files / "known_plugins.xml";
  std::filesystem::path blacklist = files / "plugins_crashed_during_scan.txt";
  std::filesystem::path folder = files / "vst3";
  std::filesystem::path good = folder / "HalvoryTestEffect.vst3";
};

TEST_F(PluginScanner, TooFewArgumentsPrintUsageAndTouchNoFile) {
  const ChildOutput result = run_and_capture({HALVORY_PLUGIN_SCANNER, list.string()});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.output,
            "[USAGE] PluginScanner output_list output_blacklist [search_paths ...]\n");
  EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(PluginScanner, ListsTheInstalledLv2PluginsAndSearchesAFolderOnce) {
  // The folder is given twice. The start line repeats both arguments, but the search path takes it
  // once, so the plugin is reported once.
  const ChildOutput result = scan({folder.string(), folder.string()});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_THAT(result.output,
              StartsWith("Start plugin scan with: output path '" + list.string() +
                         "', blacklist path '" + blacklist.string() + "', search path: '" +
                         folder.string() + "', search path: '" + folder.string() + "'\n"));
  EXPECT_THAT(result.output, HasSubstr("===== Supported audio plugin format found: VST3 =====\n"));
  EXPECT_THAT(result.output, HasSubstr("===== Supported audio plugin format found: LV2 =====\n"));
  EXPECT_THAT(result.output, HasSubstr("Plugin found: http://plugin.org.uk/swh-plugins/amp\n"));
  EXPECT_EQ(count_of(result.output, "Plugin found: " + good.string() + "\n"), 1);
  // The closing line is 34 characters long with its newline, so this checks that nothing is
  // printed after it.
  EXPECT_EQ(result.output.substr(result.output.size() - 34), "===== Plugin scan completed =====\n");

  const std::string xml = text_of(list);
  EXPECT_THAT(xml, HasSubstr("name=\"Simple amplifier\""));
  EXPECT_THAT(xml, HasSubstr("format=\"LV2\""));
  EXPECT_THAT(xml, HasSubstr("name=\"HalvoryTestEffect\" format=\"VST3\""));
  // JUCE writes the crash file as UTF-16 with a byte-order mark; nothing after it names a culprit.
  EXPECT_LE(std::filesystem::file_size(blacklist), 2u) << "every plugin loaded without crashing";
}

TEST_F(PluginScanner, CreatesTheFoldersOfItsFilesOnAFirstStart) {
  list = files / "new" / "Halvory" / "known_plugins.xml";
  blacklist = files / "other" / "plugins_crashed_during_scan.txt";
  // No search folder is given, yet the amplifier must be listed, so the test depends on that LV2
  // plugin being installed where the scanner looks by default.
  const ChildOutput result = scan({});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  EXPECT_THAT(text_of(list), HasSubstr("name=\"Simple amplifier\""));
  EXPECT_TRUE(std::filesystem::exists(blacklist));
}

TEST_F(PluginScanner, KeepsListedPluginsWithoutLoadingThemAgain) {
  ASSERT_EQ(scan({folder.string()}).exit_status, 0);
  // The second run loads the list written by the first. A file already listed yields no scanned
  // name and so no "Plugin found" line, while its entry is written out again.
  const ChildOutput again = scan({folder.string()});
  ASSERT_EQ(again.exit_status, 0) << again.output;
  EXPECT_EQ(count_of(again.output, "Plugin found: " + good.string() + "\n"), 0);
  EXPECT_THAT(text_of(list), HasSubstr("name=\"HalvoryTestEffect\" format=\"VST3\""));
}

// JUCE writes the crash file as UTF-16; the paths in it are ASCII here.
std::string ascii_of_utf16(const std::string& bytes) {
  std::string text;
  // Skips the two-byte mark, then takes the low byte of each little-endian unit: 2F 00 becomes
  // "/". A file with nothing but the mark gives an empty string.
  for (std::size_t i = 2; i < bytes.size(); i += 2) {
    text += bytes[i];
  }
  return text;
}

TEST_F(PluginScanner, APluginThatCrashesTheScanIsBlacklistedByTheNextOne) {
  const auto crashing = folder / "CrashingTestEffect.vst3";
  // The same binary is installed under a name containing "Crashing", which makes it abort as soon
  // as it is loaded.
  install_vst3_bundle(HALVORY_TEST_EFFECT_BINARY, crashing);
  const std::string earlier_list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KNOWNPLUGINS/>\n";
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // scan starts. The scanner writes its list only at the end, so a crash must leave this text as
  // it was.
  std::ofstream(list) << earlier_list;

  const ChildOutput crashed = scan({folder.string()});
  EXPECT_EQ(crashed.exit_status, -1) << "the scanner ends abnormally";
  EXPECT_EQ(text_of(list), earlier_list);
  // JUCE notes a plugin's path in this file before loading it, so after a crash the culprit is
  // still named there. The next scan reads the file and blacklists that path.
  EXPECT_EQ(ascii_of_utf16(text_of(blacklist)), crashing.string());

  const ChildOutput recovered = scan({folder.string()});
  ASSERT_EQ(recovered.exit_status, 0) << recovered.output;
  // Exiting normally shows the crashing plugin was not loaded again.
  const std::string xml = text_of(list);
  EXPECT_THAT(xml, HasSubstr("<BLACKLISTED id=\"" + crashing.string() + "\"/>"));
  EXPECT_THAT(xml, HasSubstr("name=\"HalvoryTestEffect\" format=\"VST3\""));
}

}  // namespace
