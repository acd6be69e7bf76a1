/*
 * Keeps a copy of the device names and one index into each list, and translates between the
 * indices QML works with and the names the audio connection works with. fetchAudioDevices fills
 * the lists and finds the selected devices in them; the select methods store an index and send
 * both names back. Indices therefore refer to the lists of the last fetch, and until one has run
 * both are -1.
 */
#include "viewmodels/PreferencesViewModel.h"

#include <algorithm>

namespace vorrand::vexal {

namespace {

QStringList to_string_list(const std::vector<std::string>& names) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(names.size()));
  for (const auto& name : names) {
    list.push_back(QString::fromStdString(name));
  }
  return list;
}

// Gives the first match, so of two devices with the same name the earlier row is shown as active;
// a name not in the list gives -1.
int index_of(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// The sign is tested before the cast, which would turn -1 into a huge unsigned value. With two
// names, index 1 gives the second, while -1 and 2 give an empty string.
std::string name_at(const std::vector<std::string>& names, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[index]
                                                                      : std::string();
}

}  // namespace

PreferencesViewModel::PreferencesViewModel(QObject* parent) : QObject(parent) {}

void PreferencesViewModel::SetAudioEngine(QmlAudioEngine* audio_engine) {
  audio_engine_ = audio_engine;
  emit audioEngineChanged();
}

QStringList PreferencesViewModel::GetInputDevices() const {
  return to_string_list(input_devices_);
}

QStringList PreferencesViewModel::GetOutputDevices() const {
  return to_string_list(output_devices_);
}

void PreferencesViewModel::fetchAudioDevices() {
  if (audio_engine_ == nullptr) {
    return;
  }
  AudioConnection& connection = audio_engine_->GetAudioConnection();
  input_devices_ = connection.GetInputDevices();
  emit inputDevicesChanged();
  output_devices_ = connection.GetOutputDevices();
  emit outputDevicesChanged();
  // Searched only after the list has been replaced, as the index must fit the new rows; the same
  // device may have moved since the last fetch.
  active_input_ = index_of(input_devices_, connection.GetSelectedInputDevice());
  emit activeInputDeviceIndexChanged();
  active_output_ = index_of(output_devices_, connection.GetSelectedOutputDevice());
  emit activeOutputDeviceIndexChanged();
}

void PreferencesViewModel::selectInputDeviceAtIndex(int index) {
  // Stored before the switch, which reads its choice from the members.
  active_input_ = index;
  SwitchAudioDevices();
  emit activeInputDeviceIndexChanged();
}

void PreferencesViewModel::selectOutputDeviceAtIndex(int index) {
  active_output_ = index;
  SwitchAudioDevices();
  emit activeOutputDeviceIndexChanged();
}

void PreferencesViewModel::playTestSound() {
  if (audio_engine_ != nullptr) {
    audio_engine_->GetAudioConnection().PlayTestSound();
  }
}

QString PreferencesViewModel::getSupportedPlugins() const {
  return QStringLiteral("LV2 and VST3");
}

void PreferencesViewModel::SwitchAudioDevices() {
  if (audio_engine_ != nullptr) {
    // Input and output are set together, so choosing one passes the current choice of the other
    // along again.
    audio_engine_->GetAudioConnection().SetInputOutputDevices(
        name_at(input_devices_, active_input_), name_at(output_devices_, active_output_));
  }
}

}  // namespace vorrand::vexal
