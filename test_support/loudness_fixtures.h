#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace halvory::testing {

// What ffmpeg's ebur128 filter reports in its summary: the independent measure the loudness
// tests compare with. Integrated, range and true peak to a tenth, as ffmpeg prints them.
struct FfmpegLoudness {
  double integrated_lufs = 0;
  double range_lu = 0;
  double true_peak_dbtp = 0;
};
std::optional<FfmpegLoudness> ffmpeg_loudness(const std::filesystem::path& audio);

// Speech by espeak-ng over a music bed by sox, `seconds` long, as 16-bit WAV at `rate` with
// `channels`; the speech `speech_db` and the bed `bed_db` in gain. False when a tool failed.
bool make_speech_over_music(const std::filesystem::path& wav, int rate, int channels,
                            double seconds, double speech_db = 0, double bed_db = -20);

}  // namespace halvory::testing
