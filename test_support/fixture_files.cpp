/*
 * Sets up files for tests and reads them back: scratch folders, plugin bundles, decoded audio and
 * WAV chunk lists. Decoding is left to the sox program, which writes a raw file that is then
 * loaded whole, while the WAV layout is parsed here from the bytes.
 */
#include "fixture_files.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace halvory::testing {

TemporaryFolder::TemporaryFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("halvory-" + name + "-" + std::to_string(::getpid()))) {
  // The process id keeps parallel test processes apart. Since ids are reused, a folder left by an
  // earlier process is cleared first.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  // With an error code, a failed removal does not throw out of the destructor, which would end the
  // program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool run_command(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

void install_vst3_bundle(const std::filesystem::path& binary, const std::filesystem::path& bundle) {
  const auto binary_folder = bundle / "Contents" / "x86_64-linux";
  std::filesystem::create_directories(binary_folder);
  // For a bundle named Foo.vst3 the stem is Foo, so the copy is named Foo.so.
  std::filesystem::copy_file(binary, binary_folder / bundle.stem().concat(".so"));
}

std::vector<char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::int16_t> pcm16_of(const std::filesystem::path& audio) {
  const auto raw = audio.string() + ".raw";
  if (!run_command("sox '" + audio.string() + "' -t raw -e signed-integer -b 16 -L '" + raw +
                   "'")) {
    return {};
  }
  const std::vector<char> bytes = read_bytes(raw);
  // A trailing odd byte is dropped: 5 bytes give 2 samples.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::string riff_layout(const std::filesystem::path& wav) {
  const std::vector<char> bytes = read_bytes(wav);
  if (bytes.size() < 12) {
    return {};
  }
  std::string layout(bytes.data(), 4);
  layout += " " + std::string(bytes.data() + 8, 4);
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.data() + at, 4);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    layout += " " + id;
    if (id == "data") {
      break;
    }
    // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return layout;
}

}  // namespace halvory::testing
