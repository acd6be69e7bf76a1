/*
 * Chooses a reader by the file name's extension, ignoring case, so "take.WAV" opens as WAV. The
 * content plays no part in the choice, and other extensions, or none, throw DecodeError.
 */
#include "orvo/codec/audio_file_decoder.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "codec/mp3_file_reader.h"
#include "codec/wav_file_reader.h"

namespace orvo {

std::unique_ptr<AudioFileDecoder> open_audio_file_decoder(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // tolower needs an unsigned char value; a negative char would be undefined behaviour.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".wav") {
    return std::make_unique<WavFileReader>(path);
  }
  if (extension == ".mp3") {
    return std::make_unique<Mp3FileReader>(path);
  }
  throw DecodeError("unsupported format");
}

}  // namespace orvo
