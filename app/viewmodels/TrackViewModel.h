#pragma once

#include <QString>

#include <cstdint>

#include "hosting/plugin_slot_data_adaptor.h"

namespace vorrand::vexal {

class ProjectViewModel;

// One row of the track list: reads the track's settings from the model and its meters from the
// engine on every read, and announces changes. Lives from one rebuild of the list to the next.
// UI thread only.
class TrackViewModel : public vorrand::vexal::PluginSlotDataAdaptor {
  Q_OBJECT
  // clang-format off
  Q_PROPERTY(int trackId READ GetTrackId NOTIFY trackIdChanged)
  Q_PROPERTY(QString name READ GetName NOTIFY nameChanged)
  Q_PROPERTY(bool isSelected READ IsSelected NOTIFY isSelectedChanged)
  Q_PROPERTY(bool isArmedForRecording READ IsArmedForRecording NOTIFY isArmedForRecordingChanged)
  Q_PROPERTY(bool isSolo READ IsSolo NOTIFY isSoloChanged)
  Q_PROPERTY(bool isMute READ IsMute NOTIFY isMuteChanged)
  Q_PROPERTY(double inputGain READ GetInputGain NOTIFY inputGainChanged)
  Q_PROPERTY(double outputGain READ GetOutputGain NOTIFY outputGainChanged)
  Q_PROPERTY(int outputChannelCount READ GetOutputChannelCount NOTIFY outputChannelCountChanged)
  Q_PROPERTY(float outputLevelLeftPeak READ GetOutputLevelLeftPeak NOTIFY outputLevelLeftPeakChanged)
  Q_PROPERTY(float outputLevelRightPeak READ GetOutputLevelRightPeak NOTIFY outputLevelRightPeakChanged)
  Q_PROPERTY(float outputLevelLeftAvg READ GetOutputLevelLeftAvg NOTIFY outputLevelLeftAvgChanged)
  Q_PROPERTY(float outputLevelRightAvg READ GetOutputLevelRightAvg NOTIFY outputLevelRightAvgChanged)
  // clang-format on

 public:
  TrackViewModel(ProjectViewModel& project, int track_id, std::uint64_t track_index,
                 QObject* parent = nullptr);

  int GetTrackId() const { return track_id_; }
  PluginHostProject& GetProject() override;
  std::int64_t GetTrackIdForPluginSlot() override { return track_id_; }
  QString GetName() const;
  bool IsSelected() const;
  bool IsArmedForRecording() const;
  bool IsSolo() const;
  bool IsMute() const;
  double GetInputGain() const;
  double GetOutputGain() const;
  int GetOutputChannelCount() const;
  float GetOutputLevelLeftPeak() const;
  float GetOutputLevelRightPeak() const;
  float GetOutputLevelLeftAvg() const;
  float GetOutputLevelRightAvg() const;

  Q_INVOKABLE void setInputGain(double gain);
  Q_INVOKABLE void setOutputGain(double gain);

  // Announces the channel count and those of the four levels that changed since the last call.
  void UpdateOutputLevels();
  // After an edit of the project's track settings: announces those that changed.
  void Refresh();

 signals:
  void trackIdChanged();
  void nameChanged();
  void isSelectedChanged();
  void isArmedForRecordingChanged();
  void isSoloChanged();
  void isMuteChanged();
  void inputGainChanged();
  void outputGainChanged();
  void outputChannelCountChanged();
  void outputLevelLeftPeakChanged();
  void outputLevelRightPeakChanged();
  void outputLevelLeftAvgChanged();
  void outputLevelRightAvgChanged();

 private:
  // The settings as last announced.
  struct Shown {
    QString name;
    bool selected, armed, solo, mute;
    double input_gain, output_gain;
  };
  Shown Read() const;
  // The meter as last announced: channel count, then left and right peak, left and right average.
  struct Meter {
    int channels = 0;
    float left_peak = 0, right_peak = 0, left_avg = 0, right_avg = 0;
  };
  Meter ReadMeter() const;

  std::uint64_t Id() const { return static_cast<std::uint64_t>(track_id_); }

  ProjectViewModel& project_;
  int track_id_;
  std::uint64_t track_index_;
  Shown shown_;
  Meter meter_;
};

}  // namespace vorrand::vexal
