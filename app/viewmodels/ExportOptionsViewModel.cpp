/*
 * Keeps the encoding choices and copies them into the request an export hands to the session. The
 * bit rate is held as an index into the fixed list, and its changes go through setBitRateIndex,
 * which keeps it in range. The warnings are asked of the session anew on each call.
 */
#include "viewmodels/ExportOptionsViewModel.h"

#include <algorithm>

namespace vorrand::vexal {

QStringList ExportOptionsViewModel::GetBitRates() const {
  QStringList names;
  for (const int rate : bit_rates) {
    names << QString("%1 kbit/s").arg(rate);
  }
  return names;
}

void ExportOptionsViewModel::setBitRateIndex(int index) {
  // BitRate indexes the array unchecked and relies on this clamp: with five rates, 7 becomes 4 and
  // -1 becomes 0.
  index = std::clamp(index, 0, static_cast<int>(bit_rates.size()) - 1);
  if (index != bit_rate_index_) {
    bit_rate_index_ = index;
    emit optionsChanged();
  }
}

void ExportOptionsViewModel::followChannels(int channel_count) {
  const int wanted = channel_count >= 2 ? 128 : 64;
  // Both wanted rates must stay in the list: 64 is found at index 0, 128 at 2. A rate not found
  // would give index 5, clamped to the last entry, 192.
  setBitRateIndex(
      static_cast<int>(std::find(bit_rates.begin(), bit_rates.end(), wanted) - bit_rates.begin()));
}

QString ExportOptionsViewModel::checks(const QString& format, bool json_chapters) const {
  // Anything but exactly "WAV" counts as MP3.
  const bool is_mp3 = format != "WAV";
  QStringList lines;
  for (const std::string& warning : session_.ExportChecks(is_mp3, is_mp3 && json_chapters)) {
    lines << QString::fromStdString(warning);
  }
  return lines.join('\n');
}

ProjectSession::ExportRequest ExportOptionsViewModel::Request(
    const std::string& path, bool is_mp3, int sample_rate, int channel_count,
    std::optional<LoudnessTarget> loudness) const {
  ProjectSession::ExportRequest request{path, is_mp3, sample_rate, channel_count, loudness};
  // Bit rate and mode are filled in for a WAV too; only the JSON chapters depend on the format.
  request.mp3_bit_rate = BitRate();
  request.mp3_variable_bit_rate = variable_bit_rate_;
  request.json_chapters = is_mp3 && json_chapters_;
  return request;
}

}  // namespace vorrand::vexal
