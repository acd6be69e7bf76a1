#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

// Loudness as the window shows it ("Project.loudness"): the target an export is brought to, kept
// with the project; the measurement of the mix without exporting; and the momentary and
// short-term readout while playing. UI thread.
class LoudnessViewModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  // clang-format off
  // "Off", the three presets and "Custom".
  Q_PROPERTY(QStringList presets READ GetPresets CONSTANT)
  Q_PROPERTY(int presetIndex READ GetPresetIndex WRITE setPresetIndex NOTIFY targetChanged)
  Q_PROPERTY(double targetLufs READ GetTargetLufs NOTIFY targetChanged)
  Q_PROPERTY(double truePeakCeiling READ GetTruePeakCeiling NOTIFY targetChanged)
  // How a mono export is measured.
  Q_PROPERTY(QString monoRule READ GetMonoRule CONSTANT)
  Q_PROPERTY(bool isMeasuring READ GetIsMeasuring NOTIFY measuringChanged)
  // 0..1 while measuring.
  Q_PROPERTY(double progress READ GetProgress NOTIFY measuringChanged)
  // The last measurement, each figure as text; empty before the first.
  Q_PROPERTY(QString integratedText READ GetIntegratedText NOTIFY measurementChanged)
  Q_PROPERTY(QString rangeText READ GetRangeText NOTIFY measurementChanged)
  Q_PROPERTY(QString truePeakText READ GetTruePeakText NOTIFY measurementChanged)
  Q_PROPERTY(QString samplePeakText READ GetSamplePeakText NOTIFY measurementChanged)
  // The gain the chosen target needs, with the gain and the limiter the export would apply.
  Q_PROPERTY(QString gainText READ GetGainText NOTIFY measurementChanged)
  Q_PROPERTY(QString errorText READ GetErrorText NOTIFY measurementChanged)
  // While playing; empty otherwise.
  Q_PROPERTY(QString momentaryText READ GetMomentaryText NOTIFY liveChanged)
  Q_PROPERTY(QString shortTermText READ GetShortTermText NOTIFY liveChanged)
  // clang-format on

 public:
  static constexpr int off_index = 0;
  static constexpr int custom_index = 4;

  LoudnessViewModel(ProjectSession& session, QObject* parent)
      : QObject(parent), session_(session) {}

  QStringList GetPresets() const;
  int GetPresetIndex() const;
  double GetTargetLufs() const;
  double GetTruePeakCeiling() const;
  QString GetMonoRule() const;
  bool GetIsMeasuring() const { return session_.IsMeasuringLoudness(); }
  double GetProgress() const { return progress_; }
  QString GetIntegratedText() const;
  QString GetRangeText() const;
  QString GetTruePeakText() const;
  QString GetSamplePeakText() const;
  QString GetGainText() const;
  QString GetErrorText() const { return error_text_; }
  QString GetMomentaryText() const { return momentary_text_; }
  QString GetShortTermText() const { return short_term_text_; }

  // Chooses "Off", a preset, or "Custom" (which starts from the current target).
  Q_INVOKABLE void setPresetIndex(int index);
  // A custom target, clamped to -40..-5 LUFS and -9..0 dBTP.
  Q_INVOKABLE void setCustomTarget(double integrated_lufs, double true_peak_dbtp);
  // Renders the mix offline and measures it; the figures follow when it ends.
  Q_INVOKABLE void analyse(int sample_rate, int channel_count);
  Q_INVOKABLE void cancel();

  // The target the next export is brought to; none exports the mix as it is.
  std::optional<LoudnessTarget> Target() const;
  // The project was opened or replaced: its target shows.
  void Reload();
  // The session's word on a running measurement: its progress, and its end (`error` empty when
  // it measured).
  void FollowProgress();
  void Measured(const std::string& error);
  // The tick: the live readout while playing.
  void FollowPlayback();

 signals:
  void targetChanged();
  void measuringChanged();
  void measurementChanged();
  void liveChanged();

 private:
  void SetTarget(std::optional<LoudnessTarget> target, bool custom);
  // One figure of the last measurement of the mix; empty before the first.
  QString MixFigure(double Loudness::*figure, const char* unit) const;

  ProjectSession& session_;
  bool custom_ = false;
  double progress_ = 0;
  // The last measurement of this project's mix, and why the last one failed.
  std::optional<LoudnessReport> report_;
  QString error_text_;
  QString momentary_text_, short_term_text_;
};

}  // namespace vorrand::vexal
