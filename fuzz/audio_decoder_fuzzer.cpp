// Any bytes given as an audio file either decode or are refused with a decode error.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvo/codec/audio_file_decoder.h"

namespace {

// Enough to reach every part of a small file without spending the run on one huge header claim.
constexpr std::uint64_t max_frames_read = 1 << 18;
constexpr std::uint64_t frames_per_read = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("halvory-decoder-fuzz-" + std::to_string(::getpid()) + HALVORY_FUZZ_EXTENSION);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  try {
    const auto decoder = orvo::open_audio_file_decoder(path);
    const std::uint64_t frames = std::min(decoder->frame_count(), max_frames_read);
    std::vector<float> interleaved(frames_per_read * decoder->channel_count());
    for (std::uint64_t start = 0; start < frames; start += frames_per_read) {
      std::fill(interleaved.begin(), interleaved.end(), 0.0f);
      decoder->read_frames(start, std::min(frames_per_read, frames - start), interleaved);
    }
  } catch (const orvo::DecodeError&) {
  }
  return 0;
}
