#include "plugin_scanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

#include "halvory/log.h"

namespace vorrand::trevan {

namespace {

// Loading this one hangs the scan, so it is never touched.
const juce::String skipped_plugin_name = "FL Studio";

void print_line(const juce::String& line) {
  halvory::log_line(line.toStdString());
}

// A missing or unreadable list starts the scan from nothing.
void read_known_plugins(juce::KnownPluginList& list, const juce::File& list_file) {
  if (list_file.existsAsFile()) {
    if (std::unique_ptr<juce::XmlElement> xml = juce::parseXML(list_file)) {
      list.recreateFromXml(*xml);
    }
  }
}

void scan_format(juce::KnownPluginList& list, juce::AudioPluginFormat& format,
                 const juce::FileSearchPath& folders, const juce::File& blacklist) {
  print_line("===== Supported audio plugin format found: " + format.getName() + " =====");
  juce::PluginDirectoryScanner scanner(list, format, folders, true, blacklist, false);
  while (true) {
    if (scanner.getNextPluginFileThatWillBeScanned() == skipped_plugin_name) {
      if (!scanner.skipNextFile()) {
        return;
      }
      continue;
    }
    juce::String scanned_name;  // stays empty when the file was already listed
    const bool more = scanner.scanNextFile(true, scanned_name);
    if (scanned_name.isNotEmpty()) {
      print_line("Plugin found: " + scanned_name);
    }
    if (!more) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    print_line("[USAGE] PluginScanner output_list output_blacklist [search_paths ...]");
    return 1;
  }
  const juce::File list_file(juce::String::fromUTF8(argv[1]));
  const juce::File blacklist(juce::String::fromUTF8(argv[2]));
  std::string start_line = std::string("Start plugin scan with: output path '") + argv[1] +
                           "', blacklist path '" + argv[2] + "'";
  juce::FileSearchPath folders;
  for (int i = 3; i < argc; ++i) {
    start_line += std::string(", search path: '") + argv[i] + "'";
    folders.addIfNotAlreadyThere(juce::File(juce::String::fromUTF8(argv[i])));
  }
  print_line(juce::String::fromUTF8(start_line.c_str()));

  // On a first start the application's data folder may not exist yet.
  list_file.getParentDirectory().createDirectory();
  blacklist.getParentDirectory().createDirectory();
  juce::ScopedJuceInitialiser_GUI juce_runtime;  // the message manager plugins expect
  juce::KnownPluginList list;
  read_known_plugins(list, list_file);
  juce::AudioPluginFormatManager formats;
  formats.addDefaultFormats();
  for (juce::AudioPluginFormat* format : formats.getFormats()) {
    scan_format(list, *format, folders, blacklist);
  }
  print_line("===== Plugin scan completed =====");
  // The application reads the list only after a successful exit, so a list that could not be
  // written must not look like a completed scan.
  const std::unique_ptr<juce::XmlElement> xml = list.createXml();
  if (xml == nullptr || !xml->writeTo(list_file)) {
    print_line("[ERROR] failed to write the plugin list to '" + list_file.getFullPathName() + "'");
    return 1;
  }
  return 0;
}

}  // namespace vorrand::trevan
