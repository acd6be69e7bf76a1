/*
 * Presents one track to the interface: its name, states and gains from the project's model, and
 * its meter levels from the audio engine. Getters read the source afresh; the copies in shown_ and
 * meter_ serve to tell what has changed since the last look. Refresh, called by the track list,
 * and UpdateOutputLevels, called on the project's level signal, each take a new copy, compare it
 * with the old and emit signals for the differences. The setters apply edits to the project.
 */
#include "viewmodels/TrackViewModel.h"

#include <utility>

#include "support/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

namespace {

// The const getters can use this because project_ is a reference, and a const method does not make
// what it refers to const.
KeltoController* model_of(ProjectViewModel& project) {
  return project.GetModel();
}

}  // namespace

// Read() and ReadMeter() run during initialisation and use project_, and ReadMeter() also
// track_index_. Members are initialised in the order the class declares them, so shown_ and meter_
// must be declared after the members they read. Taking both copies now means the first update
// reports real changes, not differences from defaults.
TrackViewModel::TrackViewModel(ProjectViewModel& project, int track_id, std::uint64_t track_index,
                               QObject* parent)
    : PluginSlotDataAdaptor(parent),
      project_(project),
      track_id_(track_id),
      track_index_(track_index),
      shown_(Read()),
      meter_(ReadMeter()) {
  connect(&project_, &ProjectViewModel::trackOutputChannelsLevelChanged, this,
          &TrackViewModel::UpdateOutputLevels);
  // The plugin slots' updates are handled by the base class: one signal for the loaded plugins,
  // the other for the slots' state.
  connect(&project_, &ProjectViewModel::loadedPluginsChanged, this,
          &PluginSlotDataAdaptor::UpdateFxSlots);
  connect(&project_, &ProjectViewModel::updatePluginSlotState, this,
          &PluginSlotDataAdaptor::UpdateFxSlotStates);
}

PluginHostProject& TrackViewModel::GetProject() {
  return project_;
}

QString TrackViewModel::GetName() const {
  // The model hands out a copy of the name that has to be released, so the release function is
  // passed along with it.
  return q_string_from_owning_c_string(kelto_track_copy_name(model_of(project_), Id()),
                                       kelto_c_string_release);
}

bool TrackViewModel::IsSelected() const {
  return kelto_track_is_selected(model_of(project_), Id());
}

bool TrackViewModel::IsArmedForRecording() const {
  return kelto_track_is_armed_for_recording(model_of(project_), Id());
}

bool TrackViewModel::IsSolo() const {
  return kelto_track_is_solo(model_of(project_), Id());
}

bool TrackViewModel::IsMute() const {
  return kelto_track_is_mute(model_of(project_), Id());
}

double TrackViewModel::GetInputGain() const {
  return kelto_track_input_gain(model_of(project_), Id());
}

double TrackViewModel::GetOutputGain() const {
  return kelto_track_output_gain(model_of(project_), Id());
}

int TrackViewModel::GetOutputChannelCount() const {
  // The audio engine is asked by row, while the model is asked by Id(). The meter is right only as
  // long as the track stays at the row this object was made for.
  return orvo_audio_engine_get_output_channel_count_at_index(&project_.GetAudioEngine(),
                                                             track_index_);
}

float TrackViewModel::GetOutputLevelLeftPeak() const {
  // Left and right come from separate queries to the engine, and the decibel value is normalised
  // before it is shown or compared.
  return orvo_normalize_decibel(
      orvo_audio_engine_get_output_peak_level_at_index(&project_.GetAudioEngine(), track_index_)
          .left);
}

float TrackViewModel::GetOutputLevelRightPeak() const {
  return orvo_normalize_decibel(
      orvo_audio_engine_get_output_peak_level_at_index(&project_.GetAudioEngine(), track_index_)
          .right);
}

float TrackViewModel::GetOutputLevelLeftAvg() const {
  return orvo_normalize_decibel(
      orvo_audio_engine_get_output_average_level_at_index(&project_.GetAudioEngine(), track_index_)
          .left);
}

float TrackViewModel::GetOutputLevelRightAvg() const {
  return orvo_normalize_decibel(
      orvo_audio_engine_get_output_average_level_at_index(&project_.GetAudioEngine(), track_index_)
          .right);
}

void TrackViewModel::setInputGain(double gain) {
  // No signal is sent from here. inputGainChanged follows from Refresh once the project reports
  // the change, and setOutputGain works the same way.
  project_.Apply(edit::SetInputGain{Id(), gain});
}

void TrackViewModel::setOutputGain(double gain) {
  project_.Apply(edit::SetOutputGain{Id(), gain});
}

TrackViewModel::Shown TrackViewModel::Read() const {
  // The values are matched to the fields of Shown by position. Several neighbours are bools, so a
  // swapped pair would compile and emit the wrong signals.
  return {GetName(), IsSelected(),   IsArmedForRecording(), IsSolo(),
          IsMute(),  GetInputGain(), GetOutputGain()};
}

void TrackViewModel::Refresh() {
  const Shown now = Read();
  // The new copy is stored before any signal goes out, so a slot that leads back into Refresh
  // compares with the current values and doesn't announce the same change again.
  const Shown before = std::exchange(shown_, now);
  // Pairs each comparison with its signal: after a mute toggle only the mute entry is true, and
  // only isMuteChanged is emitted. A new field in Shown needs an entry here to be announced.
  const std::pair<bool, void (TrackViewModel::*)()> changes[] = {
      {now.name != before.name, &TrackViewModel::nameChanged},
      {now.selected != before.selected, &TrackViewModel::isSelectedChanged},
      {now.armed != before.armed, &TrackViewModel::isArmedForRecordingChanged},
      {now.solo != before.solo, &TrackViewModel::isSoloChanged},
      {now.mute != before.mute, &TrackViewModel::isMuteChanged},
      {now.input_gain != before.input_gain, &TrackViewModel::inputGainChanged},
      {now.output_gain != before.output_gain, &TrackViewModel::outputGainChanged}};
  for (const auto& [changed, signal] : changes) {
    if (changed) {
      emit(this->*signal)();
    }
  }
}

TrackViewModel::Meter TrackViewModel::ReadMeter() const {
  // Matched by position as well, here to the channel count and four levels of Meter.
  return {GetOutputChannelCount(), GetOutputLevelLeftPeak(), GetOutputLevelRightPeak(),
          GetOutputLevelLeftAvg(), GetOutputLevelRightAvg()};
}

// A still meter costs the interface nothing: sixteen tracks' bindings re-read on every refresh
// were most of the idle program's work.
void TrackViewModel::UpdateOutputLevels() {
  // Works as Refresh does, on the normalised levels: if the left peak goes from 0.5 to 0.6 and the
  // rest hold still, one signal is emitted. Levels that normalise to the same number count as
  // unchanged.
  const Meter now = ReadMeter();
  const Meter before = std::exchange(meter_, now);
  const std::pair<bool, void (TrackViewModel::*)()> changes[] = {
      {now.channels != before.channels, &TrackViewModel::outputChannelCountChanged},
      {now.left_peak != before.left_peak, &TrackViewModel::outputLevelLeftPeakChanged},
      {now.right_peak != before.right_peak, &TrackViewModel::outputLevelRightPeakChanged},
      {now.left_avg != before.left_avg, &TrackViewModel::outputLevelLeftAvgChanged},
      {now.right_avg != before.right_avg, &TrackViewModel::outputLevelRightAvgChanged}};
  for (const auto& [changed, signal] : changes) {
    if (changed) {
      emit(this->*signal)();
    }
  }
}

}  // namespace vorrand::vexal
