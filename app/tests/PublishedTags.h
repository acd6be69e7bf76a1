#pragma once

#include <QString>

#include <filesystem>

namespace vorrand::vexal::testing {

// What mutagen reads from an MP3's ID3 tag, one line a frame: "TIT2=Pilot", "APIC=3 image/png
// 1234" (type, MIME type, bytes), and each chapter's embedded frames as "CHAP/TIT2=…" and
// "CHAP/WXXX=…".
QString mutagen_frames(const std::filesystem::path& mp3);

// The audio stream's bit rate as ffprobe reads it, in bits per second; 0 when it cannot.
double ffprobe_bit_rate(const std::filesystem::path& audio);
// The audio stream's length in seconds as ffprobe reads it (the LAME tag's, for an MP3).
double ffprobe_seconds(const std::filesystem::path& audio);

}  // namespace vorrand::vexal::testing
