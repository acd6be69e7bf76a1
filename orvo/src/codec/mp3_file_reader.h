#pragma once

#include <mpg123.h>

#include <vector>

#include "orvo/codec/audio_file_decoder.h"

namespace orvo {

// MP3 through libmpg123 with gapless decoding and sample-exact positioning, so that frame counts
// and chunk contents do not depend on where decoding starts. The library reads the file through a
// buffer of its own rather than with a system call for every frame.
class Mp3FileReader final : public AudioFileDecoder {
 public:
  explicit Mp3FileReader(const std::filesystem::path& path);
  ~Mp3FileReader() override;

  std::uint64_t frame_count() const override { return frames_; }
  std::uint32_t sample_rate() const override { return sample_rate_; }
  std::uint16_t channel_count() const override { return channels_; }
  void read_frames(std::uint64_t start, std::uint64_t count, std::span<float> interleaved) override;

 private:
  // The file's bytes as the library reads them.
  struct Source {
    int descriptor = -1;
    off_t size = 0;
    off_t position = 0;
    std::vector<unsigned char> buffer;
    off_t buffer_start = 0;  // where in the file buffer[0] is
    std::size_t buffered = 0;
  };
  static mpg123_ssize_t read_source(void* source, void* into, std::size_t bytes);
  static off_t seek_source(void* source, off_t offset, int whence);
  bool open_source();
  void seek_exactly(std::uint64_t frame);
  std::uint64_t decode_into(std::span<float> samples);

  Source source_;
  mpg123_handle* handle_ = nullptr;
  std::uint64_t frames_ = 0;
  std::uint64_t position_ = 0;  // the frame the decoder gives next
  std::uint32_t sample_rate_ = 0;
  std::uint16_t channels_ = 0;
};

}  // namespace orvo
