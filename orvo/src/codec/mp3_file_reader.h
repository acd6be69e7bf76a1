#pragma once

#include <mpg123.h>

#include "orvo/codec/audio_file_decoder.h"

namespace orvo {

// MP3 through libmpg123 with gapless decoding and sample-exact positioning, so that frame counts
// and chunk contents do not depend on where decoding starts.
class Mp3FileReader final : public AudioFileDecoder {
 public:
  explicit Mp3FileReader(const std::filesystem::path& path);
  ~Mp3FileReader() override;

  std::uint64_t frame_count() const override { return frames_; }
  std::uint32_t sample_rate() const override { return sample_rate_; }
  std::uint16_t channel_count() const override { return channels_; }
  void read_frames(std::uint64_t start, std::uint64_t count, std::span<float> interleaved) override;

 private:
  void seek_exactly(std::uint64_t frame);
  std::uint64_t decode_into(std::span<float> samples);

  std::filesystem::path path_;
  mpg123_handle* handle_ = nullptr;
  std::uint64_t frames_ = 0;
  std::uint64_t position_ = 0;  // the frame the decoder gives next
  std::uint32_t sample_rate_ = 0;
  std::uint16_t channels_ = 0;
};

}  // namespace orvo
