#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "orvo/export/episode_tag.h"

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

// The most frames an export of `length` seconds renders: whole 32-frame steps up to the end,
// with one step to spare.
std::uint64_t most_export_frames(double length, std::uint32_t sample_rate);

// Whether 16-bit WAV data of `frames` frames needs RF64's 64-bit sizes: plain RIFF counts the
// file in 32 bits. Below that a plain PCM header is written, which every reader takes.
bool wav_needs_rf64(std::uint64_t frames, std::uint16_t channels);

// Whether LAME takes `kbps` as an export's MP3 bit rate: 64, 96, 128, 160 or 192.
bool is_mp3_bitrate(std::uint32_t kbps);

// Open an MP3 (LAME; constant bit rate, or an average rate of `kbps` when `variable`) or 16-bit
// WAV encoder writing to `path`, creating its folders. A WAV encoder picks its container for at
// most `most_frames` frames, which it must not exceed, and writes `episode`'s texts into a
// LIST/INFO chunk before the samples when it has any. Throws std::runtime_error when it cannot
// start.
std::unique_ptr<ExportEncoder> open_mp3_encoder(const std::filesystem::path& path,
                                                std::uint16_t channels, std::uint32_t sample_rate,
                                                std::uint32_t kbps = 128, bool variable = false);
std::unique_ptr<ExportEncoder> open_wav_encoder(const std::filesystem::path& path,
                                                std::uint16_t channels, std::uint32_t sample_rate,
                                                std::uint64_t most_frames,
                                                const EpisodeTag* episode = nullptr);

}  // namespace orvo
