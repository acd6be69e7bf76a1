/*
 * Joins three things: the export's loudness target, the offline measurement and the live readout.
 * The target lives in the model, and this class remembers only whether it was chosen as custom. A
 * measurement starts in analyse, is followed through FollowProgress and ends in Measured, which
 * keeps the report that the text getters format. The live texts are refreshed separately by
 * FollowPlayback.
 */
#include "viewmodels/LoudnessViewModel.h"

#include <array>
#include <cmath>

namespace vorrand::vexal {

namespace {

// A preset's position in the array plus one is its index in the window's list, since "Off" comes
// first.
struct Preset {
  const char* name;
  LoudnessTarget target;
};

// custom_index must stay one past the last preset: three presets take 1 to 3 and "Custom" is 4.
// Adding one here means moving it.
const std::array<Preset, 3> presets{{
    {"Podcast (\u221216 LUFS, \u22121 dBTP)", {-16.0, -1.0}},
    {"Podcast mono (\u221219 LUFS, \u22121 dBTP)", {-19.0, -1.0}},
    {"Broadcast EBU R128 (\u221223 LUFS, \u22121 dBTP)", {-23.0, -1.0}},
}};

// "−16.0 LUFS", "+4.2 dB", "−∞ LUFS": one decimal, a true minus sign, a plus only when asked.
QString figure(double value, const char* unit, bool signed_plus = false) {
  if (std::isinf(value)) {
    return QString(value < 0 ? "\u2212\u221e %1" : "\u221e %1").arg(unit);
  }
  const QString digits = QString::number(std::abs(value), 'f', 1);
  // The sign is chosen after rounding, so -0.04 reads "0.0" rather than "−0.0", and +0.04 gets no
  // plus.
  const bool zero = digits == "0.0";
  const QString sign = !zero && value < 0 ? "\u2212" : (!zero && signed_plus ? "+" : "");
  return QString("%1%2 %3").arg(sign, digits, unit);
}

constexpr double mp3_headroom_db = 0.5;

}  // namespace

QStringList LoudnessViewModel::GetPresets() const {
  QStringList names{"Off"};
  for (const Preset& preset : presets) {
    names << preset.name;
  }
  return names << "Custom";
}

std::optional<LoudnessTarget> LoudnessViewModel::Target() const {
  LoudnessTarget target;
  // A false return means that no target is set, which the rest of the class treats as "Off".
  if (!kelto_project_get_loudness_target(&session_.model(), &target.integrated_lufs,
                                         &target.true_peak_dbtp)) {
    return std::nullopt;
  }
  return target;
}

int LoudnessViewModel::GetPresetIndex() const {
  const auto target = Target();
  if (!target) {
    return off_index;
  }
  // A custom target that happens to equal a preset still shows as "Custom", so typing -16 and -1
  // doesn't make the selection jump. Otherwise the match is exact, on both numbers.
  if (!custom_) {
    for (std::size_t i = 0; i < presets.size(); ++i) {
      if (presets[i].target.integrated_lufs == target->integrated_lufs &&
          presets[i].target.true_peak_dbtp == target->true_peak_dbtp) {
        return static_cast<int>(i) + 1;
      }
    }
  }
  return custom_index;
}

double LoudnessViewModel::GetTargetLufs() const {
  // With the target off this shows the default target's figure, the same one "Custom" would start
  // from.
  return Target().value_or(LoudnessTarget{}).integrated_lufs;
}

double LoudnessViewModel::GetTruePeakCeiling() const {
  return Target().value_or(LoudnessTarget{}).true_peak_dbtp;
}

QString LoudnessViewModel::GetMonoRule() const {
  return "A mono export is measured as one channel: \u221219 LUFS in mono sounds as loud as "
         "\u221216 LUFS in stereo, so choose \u201cPodcast mono\u201d for a mono episode.";
}

// An index outside the list changes nothing and emits nothing.
void LoudnessViewModel::setPresetIndex(int index) {
  if (index == off_index) {
    SetTarget(std::nullopt, false);
  } else if (index >= 1 && index <= static_cast<int>(presets.size())) {
    SetTarget(presets[static_cast<std::size_t>(index) - 1].target, false);
  } else if (index == custom_index) {
    SetTarget(Target().value_or(LoudnessTarget{}), true);
  }
}

void LoudnessViewModel::setCustomTarget(double integrated_lufs, double true_peak_dbtp) {
  SetTarget(LoudnessTarget{integrated_lufs, true_peak_dbtp}, true);
}

void LoudnessViewModel::SetTarget(std::optional<LoudnessTarget> target, bool custom) {
  kelto_controller_set_loudness_target(&session_.model(), target.has_value(),
                                       target.value_or(LoudnessTarget{}).integrated_lufs,
                                       target.value_or(LoudnessTarget{}).true_peak_dbtp);
  // Set before targetChanged, because GetPresetIndex reads both this flag and the model. "Off" is
  // never custom.
  custom_ = custom && target.has_value();
  emit targetChanged();
  // gainText depends on the target but is notified by measurementChanged, so it needs its own
  // signal.
  if (report_) {
    emit measurementChanged();  // the gain the new target needs
  }
}

void LoudnessViewModel::Reload() {
  custom_ = false;  // the opened project's target alone tells whether it is a preset
  // The flag has to be cleared first: GetPresetIndex skips the presets while it is set, and a
  // leftover true would turn every target into "Custom".
  custom_ = GetPresetIndex() == custom_index;
  emit targetChanged();
  // The last figures were another project's.
  report_.reset();
  error_text_.clear();
  emit measurementChanged();
}

void LoudnessViewModel::analyse(int sample_rate, int channel_count) {
  // Only the error goes; the previous report keeps showing until Measured replaces it.
  error_text_.clear();
  emit measurementChanged();
  // Reset before measuringChanged, so the progress doesn't start at the last run's end.
  progress_ = 0;
  if (session_.MeasureLoudness(sample_rate, channel_count)) {
    emit measuringChanged();
  }
}

void LoudnessViewModel::cancel() {
  // Never an export: one job runs at a time. A running measurement answers once it stopped.
  if (session_.IsMeasuringLoudness()) {
    session_.CancelExport();
    emit measuringChanged();
  }
}

void LoudnessViewModel::FollowProgress() {
  // The session's progress also serves exports, so it is taken only while measuring. Negative
  // values are passed over.
  if (GetIsMeasuring() && session_.ExportProgress() >= 0 &&
      session_.ExportProgress() != progress_) {
    progress_ = session_.ExportProgress();
    emit measuringChanged();
  }
}

void LoudnessViewModel::Measured(const std::string& error) {
  // Comes before the early return, so that isMeasuring is read again after a cancellation too.
  emit measuringChanged();
  if (error == "cancelled") {
    return;  // the figures of the last measurement stay
  }
  error_text_ = QString::fromStdString(error);
  // A failure, unlike a cancellation, drops the old figures, leaving the error text without a
  // report beside it.
  report_ = error.empty() ? session_.LastLoudnessReport() : std::nullopt;
  emit measurementChanged();
}

QString LoudnessViewModel::MixFigure(double Loudness::*value, const char* unit) const {
  return report_ ? figure(report_->mix.*value, unit) : QString();
}

QString LoudnessViewModel::GetIntegratedText() const {
  return MixFigure(&Loudness::integrated_lufs, "LUFS");
}

QString LoudnessViewModel::GetRangeText() const {
  return MixFigure(&Loudness::range_lu, "LU");
}

QString LoudnessViewModel::GetTruePeakText() const {
  return MixFigure(&Loudness::true_peak_dbtp, "dBTP");
}

QString LoudnessViewModel::GetSamplePeakText() const {
  return MixFigure(&Loudness::sample_peak_dbfs, "dBFS");
}

QString LoudnessViewModel::GetGainText() const {
  if (!report_) {
    return {};
  }
  const auto target = Target();
  const Loudness& mix = report_->mix;
  if (!target) {
    return "Choose a loudness target to see the gain it needs.";
  }
  // Silence measures as minus infinity, which would make the gain below infinite.
  if (!std::isfinite(mix.integrated_lufs)) {
    return "The mix is silent: no gain brings it to a target.";
  }
  // Target -16.0 and a mix at -20.3 LUFS need +4.3 dB. With a ceiling of -1.0 the limit is -1.5
  // dBTP: a peak of -6.0 rises to -1.7 and needs no limiting, one of -5.0 rises to -0.7 and does.
  const double gain = target->integrated_lufs - mix.integrated_lufs;
  const QString ceiling = figure(target->true_peak_dbtp, "dBTP");
  QString text = QString("%1 brings the mix to %2; ")
                     .arg(figure(gain, "dB", true), figure(target->integrated_lufs, "LUFS"));
  // The export keeps half a decibel below the ceiling for the MP3 encoder's overshoot.
  text += mix.true_peak_dbtp + gain > target->true_peak_dbtp - mp3_headroom_db
              ? QString("the limiter then holds its peaks at %1.").arg(ceiling)
              : QString("its peaks stay below %1 without limiting.").arg(ceiling);
  if (gain > 12.0) {
    text += " So much gain brings up the noise with the speech.";
  }
  return text;
}

void LoudnessViewModel::FollowPlayback() {
  QString momentary, short_term;
  if (session_.IsPlaying()) {
    const LiveLoudness live = session_.MasterLoudness();
    momentary = figure(live.momentary_lufs, "LUFS");
    short_term = figure(live.short_term_lufs, "LUFS");
  }
  // Compares the rounded texts, so a change too small to show emits nothing. When playback stops
  // both become empty, which clears the readout with one signal.
  if (momentary != momentary_text_ || short_term != short_term_text_) {
    momentary_text_ = momentary;
    short_term_text_ = short_term;
    emit liveChanged();
  }
}

}  // namespace vorrand::vexal
