/*
 * Reads back just the format of exported audio files, and an MP3's length, so that tests can
 * compare them with what was asked for. Failures come back as zeros.
 */
#include "ExportedAudio.h"

#include <mpg123.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "fixture_files.h"

namespace vorrand::vexal::testing {

Mp3 read_mp3(const std::filesystem::path& path) {
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  Mp3 mp3;
  if (decoder != nullptr && mpg123_open(decoder, path.c_str()) == MPG123_OK) {
    int encoding = 0;
    mpg123_getformat(decoder, &mp3.rate, &mp3.channels, &encoding);
    // Without a full scan mpg123 may only estimate the length; the scan makes it exact.
    mpg123_scan(decoder);
    const off_t frames = mpg123_length(decoder);
    mp3.seconds = mp3.rate > 0 && frames > 0 ? static_cast<double>(frames) / mp3.rate : 0;
    mpg123_close(decoder);
  }
  // Also reached when the decoder could not be made; mpg123 accepts null here.
  mpg123_delete(decoder);
  return mp3;
}

WavFormat read_wav_format(const std::filesystem::path& path) {
  const std::vector<char> bytes = halvory::testing::read_bytes(path);
  std::size_t chunk = 12;  // after "RIFF", the size and "WAVE"
  while (chunk + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + chunk + 4, 4);
    if (std::string_view(bytes.data() + chunk, 4) == "fmt " && chunk + 16 <= bytes.size()) {
      std::uint16_t channels = 0;
      std::uint32_t rate = 0;
      std::memcpy(&channels, bytes.data() + chunk + 10, 2);
      std::memcpy(&rate, bytes.data() + chunk + 12, 4);
      return {channels, static_cast<int>(rate)};
    }
    // Chunks are padded to an even size: one of 5 bytes is followed 8 + 5 + 1 = 14 bytes on.
    chunk += 8 + size + (size % 2);
  }
  return {};
}

}  // namespace vorrand::vexal::testing
