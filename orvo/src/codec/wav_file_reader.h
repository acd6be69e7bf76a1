#pragma once

#include <sndfile.h>

#include <vector>

#include "orvo/codec/audio_file_decoder.h"

namespace orvo {

// WAV through libsndfile. Integer samples are read as integers and converted as the engine
// defines it (÷127, ÷32767, ÷8388607, ×2^-31), not with the library's own float scaling.
class WavFileReader final : public AudioFileDecoder {
 public:
  explicit WavFileReader(const std::filesystem::path& path);
  ~WavFileReader() override;

  std::uint64_t frame_count() const override { return static_cast<std::uint64_t>(info_.frames); }
  std::uint32_t sample_rate() const override {
    return static_cast<std::uint32_t>(info_.samplerate);
  }
  std::uint16_t channel_count() const override {
    return static_cast<std::uint16_t>(info_.channels);
  }
  void read_frames(std::uint64_t start, std::uint64_t count, std::span<float> interleaved) override;
  bool reads_anywhere_cheaply() const override { return true; }

 private:
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
  static constexpr std::uint64_t unknown_position = ~std::uint64_t{0};
  std::uint64_t next_ = 0;            // the frame the file is positioned at, as opened
  int bits_ = 0;                      // 0 for float samples
  std::vector<int> integer_samples_;  // kept between blocks, so that a read allocates once
};

}  // namespace orvo
