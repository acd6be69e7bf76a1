#include "hosting/audio_connection.h"

namespace vorrand::vexal {

namespace {

constexpr int block_size = 256;
constexpr double sample_rate = 44100.0;

}  // namespace

AudioConnection::AudioConnection(AudioCallback callback) : callback_(std::move(callback)) {
  juce::MessageManager::getInstance();
  // On Linux a running JACK server is the device to use; without one, ALSA's default.
  for (auto* type : devices_.getAvailableDeviceTypes()) {
    if (type->getTypeName() == "JACK") {
      type->scanForDevices();
      if (!type->getDeviceNames(false).isEmpty()) {
        devices_.setCurrentAudioDeviceType("JACK", false);
      }
    }
  }
  devices_.initialiseWithDefaultDevices(2, 2);  // an error here leaves us without sound
  juce::AudioDeviceManager::AudioDeviceSetup setup = devices_.getAudioDeviceSetup();
  setup.bufferSize = block_size;
  setup.sampleRate = sample_rate;
  devices_.setAudioDeviceSetup(setup, false);
  devices_.addAudioCallback(&callback_);
}

AudioConnection::~AudioConnection() {
  devices_.removeAudioCallback(&callback_);
  devices_.closeAudioDevice();
}

std::vector<std::string> AudioConnection::DeviceNames(bool inputs) {
  std::vector<std::string> names;
  if (auto* type = devices_.getCurrentDeviceTypeObject()) {
    type->scanForDevices();
    for (const auto& name : type->getDeviceNames(inputs)) {
      names.push_back(name.toStdString());
    }
  }
  return names;
}

std::vector<std::string> AudioConnection::GetInputDevices() {
  return DeviceNames(true);
}

std::vector<std::string> AudioConnection::GetOutputDevices() {
  return DeviceNames(false);
}

std::string AudioConnection::GetSelectedInputDevice() const {
  return devices_.getAudioDeviceSetup().inputDeviceName.toStdString();
}

std::string AudioConnection::GetSelectedOutputDevice() const {
  return devices_.getAudioDeviceSetup().outputDeviceName.toStdString();
}

void AudioConnection::SetInputOutputDevices(const std::string& input, const std::string& output) {
  juce::AudioDeviceManager::AudioDeviceSetup setup = devices_.getAudioDeviceSetup();
  setup.inputDeviceName = juce::String::fromUTF8(input.c_str());
  setup.outputDeviceName = juce::String::fromUTF8(output.c_str());
  setup.bufferSize = block_size;
  setup.sampleRate = sample_rate;
  devices_.setAudioDeviceSetup(setup, true);
}

}  // namespace vorrand::vexal
