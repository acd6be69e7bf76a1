#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace orvo {

// Turns rendered samples (interleaved, the export's channel count) into an output file.
class ExportEncoder {
 public:
  virtual ~ExportEncoder() = default;
  // Throws std::runtime_error; the export then ends as failed with that error.
  virtual void encode(std::span<const float> samples) = 0;
  // Flushes and closes the file. Throws std::runtime_error.
  virtual void finish() = 0;
};

// Open an MP3 (LAME, constant bit rate) or 16-bit WAV encoder writing to `path`, creating its
// folders. Throws std::runtime_error when it cannot start.
std::unique_ptr<ExportEncoder> open_mp3_encoder(const std::filesystem::path& path,
                                                std::uint16_t channels, std::uint32_t sample_rate);
std::unique_ptr<ExportEncoder> open_wav_encoder(const std::filesystem::path& path,
                                                std::uint16_t channels, std::uint32_t sample_rate);

}  // namespace orvo
