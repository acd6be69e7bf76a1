#pragma once

#include <QObject>

#include <tuple>

#include "kelto.h"
#include "orvo.h"

namespace vorrand::vexal {

// The audio device and the meters as the window shows them: rate, block size, latencies,
// channel counts and levels on the 0..1 scale, refreshed on each tick. The project view model
// publishes them to QML. UI thread only, except the two latency setters, which the audio device
// may call from its own thread.
class EngineStateViewModel : public QObject {
  Q_OBJECT
  // clang-format off
  Q_PROPERTY(int samplesPerSecond MEMBER samples_per_second_ NOTIFY samplesPerSecondChanged)
  Q_PROPERTY(int bufferSize MEMBER buffer_size_ NOTIFY bufferSizeChanged)
  Q_PROPERTY(int inputLatencyInSamples MEMBER input_latency_ NOTIFY inputLatencyInSamplesChanged)
  Q_PROPERTY(int outputLatencyInSamples MEMBER output_latency_ NOTIFY outputLatencyInSamplesChanged)
  Q_PROPERTY(int inputChannelCount MEMBER input_channel_count_ NOTIFY inputChannelCountChanged)
  Q_PROPERTY(float inputLevelLeftPeak MEMBER input_left_peak_ NOTIFY inputLevelsChanged)
  Q_PROPERTY(float inputLevelRightPeak MEMBER input_right_peak_ NOTIFY inputLevelsChanged)
  Q_PROPERTY(float inputLevelLeftAvg MEMBER input_left_avg_ NOTIFY inputLevelsChanged)
  Q_PROPERTY(float inputLevelRightAvg MEMBER input_right_avg_ NOTIFY inputLevelsChanged)
  Q_PROPERTY(int masterOutputChannelCount MEMBER master_channel_count_ NOTIFY masterOutputChannelCountChanged)
  Q_PROPERTY(float masterOutputLevelLeftPeak MEMBER master_left_peak_ NOTIFY masterOutputLevelsChanged)
  Q_PROPERTY(float masterOutputLevelRightPeak MEMBER master_right_peak_ NOTIFY masterOutputLevelsChanged)
  Q_PROPERTY(float masterOutputLevelLeftAvg MEMBER master_left_avg_ NOTIFY masterOutputLevelsChanged)
  Q_PROPERTY(float masterOutputLevelRightAvg MEMBER master_right_avg_ NOTIFY masterOutputLevelsChanged)
  // clang-format on

 public:
  using QObject::QObject;

  // From the audio device's about-to-start callback, on whatever thread it runs.
  void SetInputLatencyInSamples(int samples);
  void SetOutputLatencyInSamples(int samples);

 signals:
  void samplesPerSecondChanged();
  void bufferSizeChanged();
  void inputLatencyInSamplesChanged();
  void outputLatencyInSamplesChanged();
  void inputChannelCountChanged();
  void inputLevelsChanged();
  void masterOutputChannelCountChanged();
  void masterOutputLevelsChanged();

 protected:
  // The tick's reading of the engine and of the rate the model follows; the levels only when
  // `meters` (the tick refreshes them at the display's pace).
  void FollowEngine(OrvoAudioEngine& engine, KeltoController& model, bool meters);

 private:
  // Left peak, right peak, left average, right average.
  using Levels = std::tuple<float, float, float, float>;
  void SetLatency(int& member, int samples, void (EngineStateViewModel::*changed)());
  // Whether `now` differs from the stored levels, which take it.
  static bool Store(std::tuple<float&, float&, float&, float&> levels, const Levels& now);
  static Levels LevelsOf(OrvoAudioEngine& engine, int channels,
                         OrvoLevelPair (*peak_of)(OrvoAudioEngine*),
                         OrvoLevelPair (*average_of)(OrvoAudioEngine*));

  int samples_per_second_ = 0;
  int buffer_size_ = 0;
  int input_latency_ = 0;
  int output_latency_ = 0;
  int input_channel_count_ = 0;
  float input_left_peak_ = 0, input_right_peak_ = 0, input_left_avg_ = 0, input_right_avg_ = 0;
  int master_channel_count_ = 0;
  float master_left_peak_ = 0, master_right_peak_ = 0, master_left_avg_ = 0, master_right_avg_ = 0;
};

}  // namespace vorrand::vexal
