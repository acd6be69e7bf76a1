/*
 * Mirrors the audio engine's state into the members behind the Qt properties and emits each
 * property's change signal. Values arrive by two paths: the latency setters queue their store onto
 * this object's thread, while FollowEngine reads the engine and the model directly on each call.
 * Meter levels pass from LevelsOf to Store, whose result decides whether the signal goes out.
 */
#include "viewmodels/EngineStateViewModel.h"

#include "viewmodels/ChangeNotification.h"

namespace vorrand::vexal {

// `member` is captured by reference and written when the queued call runs, so it must be a field
// of this object, never a caller's local. With `this` as the context, Qt drops a call still
// pending when the object is destroyed.
void EngineStateViewModel::SetLatency(int& member, int samples,
                                      void (EngineStateViewModel::*changed)()) {
  // The device may announce itself on its own thread; the property lives on the UI thread.
  QMetaObject::invokeMethod(
      this, [this, &member, samples, changed] { store_and_notify(member, samples, this, changed); },
      Qt::QueuedConnection);
}

void EngineStateViewModel::SetInputLatencyInSamples(int samples) {
  SetLatency(input_latency_, samples, &EngineStateViewModel::inputLatencyInSamplesChanged);
}

void EngineStateViewModel::SetOutputLatencyInSamples(int samples) {
  SetLatency(output_latency_, samples, &EngineStateViewModel::outputLatencyInSamplesChanged);
}

// Without a device the engine's neutral level is 0 dB; nothing sounds then, so the meter shows
// nothing.
EngineStateViewModel::Levels EngineStateViewModel::LevelsOf(
    OrvoAudioEngine& engine, int channels, OrvoLevelPair (*peak_of)(OrvoAudioEngine*),
    OrvoLevelPair (*average_of)(OrvoAudioEngine*)) {
  if (channels == 0) {
    return {};
  }
  const OrvoLevelPair peak = peak_of(&engine);
  const OrvoLevelPair average = average_of(&engine);
  // Same order as the std::tie lists in FollowEngine. All four are floats, so the compiler would
  // accept a swapped pair.
  return {orvo_normalize_decibel(peak.left), orvo_normalize_decibel(peak.right),
          orvo_normalize_decibel(average.left), orvo_normalize_decibel(average.right)};
}

// A still meter asks nothing of the interface.
bool EngineStateViewModel::Store(std::tuple<float&, float&, float&, float&> levels,
                                 const Levels& now) {
  // Compares and assigns through the references, so one changed level out of four rewrites the
  // members themselves.
  if (levels == now) {
    return false;
  }
  levels = now;
  return true;
}

void EngineStateViewModel::FollowEngine(OrvoAudioEngine& engine, KeltoController& model,
                                        bool meters) {
  store_and_notify(buffer_size_, static_cast<int>(orvo_audio_engine_get_buffer_size(&engine)), this,
                   &EngineStateViewModel::bufferSizeChanged);
  store_and_notify(samples_per_second_,
                   static_cast<int>(kelto_project_get_samples_per_second(&model)), this,
                   &EngineStateViewModel::samplesPerSecondChanged);
  // The channel counts are stored before the meters are read, because LevelsOf below takes the
  // stored count to tell whether there is a device.
  store_and_notify(input_channel_count_, int{orvo_audio_engine_get_input_channel_count(&engine)},
                   this, &EngineStateViewModel::inputChannelCountChanged);
  store_and_notify(master_channel_count_,
                   int{orvo_audio_engine_get_master_output_channel_count(&engine)}, this,
                   &EngineStateViewModel::masterOutputChannelCountChanged);
  // Without `meters` the levels keep their last values.
  if (!meters) {
    return;
  }
  if (Store(std::tie(input_left_peak_, input_right_peak_, input_left_avg_, input_right_avg_),
            LevelsOf(engine, input_channel_count_, &orvo_audio_engine_get_input_peak_level,
                     &orvo_audio_engine_get_input_average_level))) {
    emit inputLevelsChanged();
  }
  if (Store(std::tie(master_left_peak_, master_right_peak_, master_left_avg_, master_right_avg_),
            LevelsOf(engine, master_channel_count_, &orvo_audio_engine_get_master_output_peak_level,
                     &orvo_audio_engine_get_master_output_average_level))) {
    emit masterOutputLevelsChanged();
  }
}

}  // namespace vorrand::vexal
