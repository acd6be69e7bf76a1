#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvory::testing {

// A fresh folder for one test's files, removed when the object goes.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& name);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs a fixture-making command (sox, lame, mpg123) through the shell; false when it failed.
// Only for fixed command lines written in tests.
bool run_command(const std::string& command);

// The 16-bit samples of an audio file as sox reads them out, interleaved.
std::vector<std::int16_t> pcm16_of(const std::filesystem::path& audio);

// Makes a VST3 bundle (a folder ending in ".vst3") holding a copy of a plugin binary under the
// bundle's own name, the layout Linux hosts look for.
void install_vst3_bundle(const std::filesystem::path& binary, const std::filesystem::path& bundle);

// A WAV file's container, form type and chunk ids up to "data", for example
// "RIFF WAVE fmt  data".
std::string riff_layout(const std::filesystem::path& wav);

// The whole content of a file.
std::vector<char> read_bytes(const std::filesystem::path& path);

}  // namespace halvory::testing
