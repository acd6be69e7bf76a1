#pragma once

#include <filesystem>

namespace vorrand::vexal::testing {

struct Mp3 {
  long rate = 0;
  int channels = 0;
  double seconds = 0;
};

// The format and length of the MP3 file at `path`, as mpg123 decodes it; zeros when it cannot.
Mp3 read_mp3(const std::filesystem::path& path);

struct WavFormat {
  int channels = 0;
  int rate = 0;
};

// The format chunk wherever it sits: a WAV file may hold other chunks before it.
WavFormat read_wav_format(const std::filesystem::path& path);

}  // namespace vorrand::vexal::testing
