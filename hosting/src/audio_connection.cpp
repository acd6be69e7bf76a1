#include "hosting/audio_connection.h"

namespace vorrand::vexal {

namespace {

constexpr int block_size = 256;
constexpr double sample_rate = 44100.0;
// A JACK client announces itself through a socket named after the client alone, so two programs
// opening clients of the same name at the same moment, even on different servers, can take each
// other's reply and both fail. A later try, after a pause of random length, succeeds.
constexpr int open_attempts = 4;

// Runs `attempt` until it succeeds or the attempts run out, pausing for a random while in between.
template <typename Attempt>
bool with_retries(Attempt attempt) {
  for (int tries = 1;; ++tries) {
    if (attempt()) {
      return true;
    }
    if (tries == open_attempts) {
      return false;
    }
    juce::Thread::sleep(juce::Random::getSystemRandom().nextInt({10, 60}));
  }
}

// Whether the type offers an output; it scans again while inputs or outputs are missing.
bool scan_finds_devices(juce::AudioIODeviceType& type) {
  with_retries([&] {
    type.scanForDevices();
    return !type.getDeviceNames(true).isEmpty() && !type.getDeviceNames(false).isEmpty();
  });
  return !type.getDeviceNames(false).isEmpty();
}

// Whether the device opened with every channel the system offers, up to the two asked for. A JACK
// device and the scan before it list the server's ports, and under load that list has been seen
// to lack some of them: the device then opens with fewer channels, or none on one side, until it
// is made again.
bool opened_with_every_channel(juce::AudioDeviceManager& devices) {
  auto* device = devices.getCurrentAudioDevice();
  if (device == nullptr) {
    return false;
  }
  const juce::AudioDeviceManager::AudioDeviceSetup setup = devices.getAudioDeviceSetup();
  const auto complete = [&](bool inputs) {
    if ((inputs ? setup.inputDeviceName : setup.outputDeviceName).isEmpty()) {
      auto* type = devices.getCurrentDeviceTypeObject();  // right only if the system has none
      type->scanForDevices();
      return type->getDeviceNames(inputs).isEmpty();
    }
    const int active =
        (inputs ? device->getActiveInputChannels() : device->getActiveOutputChannels())
            .countNumberOfSetBits();
    const int offered =
        (inputs ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
    return active >= std::min(2, offered);
  };
  return complete(true) && complete(false);
}

}  // namespace

AudioConnection::AudioConnection(AudioCallback callback) : callback_(std::move(callback)) {
  juce::MessageManager::getInstance();
  // On Linux a running JACK server is the device to use; without one, ALSA's default.
  for (auto* type : devices_.getAvailableDeviceTypes()) {
    if (type->getTypeName() == "JACK" && scan_finds_devices(*type)) {
      devices_.setCurrentAudioDeviceType("JACK", false);
    }
  }
  juce::AudioDeviceManager::AudioDeviceSetup preferred;
  preferred.bufferSize = block_size;
  preferred.sampleRate = sample_rate;
  // Without any device we stay silent; that is not an error.
  with_retries([&] {
    devices_.closeAudioDevice();  // a device keeps the channels it found when it was made
    devices_.initialise(2, 2, nullptr, true, {}, &preferred);
    return opened_with_every_channel(devices_);
  });
  devices_.addAudioCallback(&callback_);
}

AudioConnection::~AudioConnection() {
  devices_.removeAudioCallback(&callback_);
  devices_.closeAudioDevice();
}

std::vector<std::string> AudioConnection::DeviceNames(bool inputs) {
  std::vector<std::string> names;
  if (auto* type = devices_.getCurrentDeviceTypeObject()) {
    scan_finds_devices(*type);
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
  with_retries([&] { return devices_.setAudioDeviceSetup(setup, true).isEmpty(); });
}

}  // namespace vorrand::vexal
