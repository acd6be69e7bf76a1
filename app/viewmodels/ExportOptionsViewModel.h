#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include <array>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

// The export window's encoding choices that go with every export of this run
// ("Project.exportOptions"): the MP3's bit rate and mode, and chapters written as JSON beside it.
// UI thread.
class ExportOptionsViewModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // clang-format off
  Q_PROPERTY(QStringList bitRates READ GetBitRates CONSTANT)
  Q_PROPERTY(int bitRateIndex READ GetBitRateIndex WRITE setBitRateIndex NOTIFY optionsChanged)
  Q_PROPERTY(bool variableBitRate MEMBER variable_bit_rate_ NOTIFY optionsChanged)
  Q_PROPERTY(bool jsonChapters MEMBER json_chapters_ NOTIFY optionsChanged)
  // clang-format on

 public:
  static constexpr std::array<int, 5> bit_rates{64, 96, 128, 160, 192};

  ExportOptionsViewModel(const ProjectSession& session, QObject* parent)
      : QObject(parent), session_(session) {}

  QStringList GetBitRates() const;
  int GetBitRateIndex() const { return bit_rate_index_; }
  // An index past the list's ends takes the nearest end.
  void setBitRateIndex(int index);
  int BitRate() const { return bit_rates[static_cast<std::size_t>(bit_rate_index_)]; }
  // The bit rate spoken word is published at: 64 kbit/s for mono, 128 for stereo.
  Q_INVOKABLE void followChannels(int channel_count);
  // What an export to `format` ("MP3" or "WAV") of the project as it is would warn of, a line
  // each; empty when nothing.
  Q_INVOKABLE QString checks(const QString& format, bool json_chapters) const;

  // What an export to `path` asks of the session with these choices.
  ProjectSession::ExportRequest Request(const std::string& path, bool is_mp3, int sample_rate,
                                        int channel_count,
                                        std::optional<LoudnessTarget> loudness) const;

 signals:
  void optionsChanged();

 private:
  const ProjectSession& session_;
  int bit_rate_index_ = 0;  // the export window starts in mono
  bool variable_bit_rate_ = false;
  bool json_chapters_ = false;
};

}  // namespace vorrand::vexal
