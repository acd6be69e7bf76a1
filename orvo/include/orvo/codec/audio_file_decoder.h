#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>

namespace orvo {

// Why a file could not be opened or decoded; the text reaches the user in ImportFailed.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An open audio file that gives its samples as interleaved 32-bit floats. Used on the decoding
// worker only.
class AudioFileDecoder {
 public:
  virtual ~AudioFileDecoder() = default;

  virtual std::uint64_t frame_count() const = 0;
  virtual std::uint32_t sample_rate() const = 0;
  virtual std::uint16_t channel_count() const = 0;
  // Reads frames [start, start + count) into `interleaved` (count × channels floats, zero-filled
  // by the caller). Fewer frames at the end of the data are not an error. Throws DecodeError.
  virtual void read_frames(std::uint64_t start, std::uint64_t count,
                           std::span<float> interleaved) = 0;
  // Whether a read anywhere costs no more than the read that follows the last one, so that
  // several decoders of one file can each take a stretch of it.
  virtual bool reads_anywhere_cheaply() const { return false; }
};

// Opens a WAV or MP3 decoder by the path's extension, in any letter case. Throws DecodeError
// ("unsupported format" for other extensions).
std::unique_ptr<AudioFileDecoder> open_audio_file_decoder(const std::filesystem::path& path);

}  // namespace orvo
