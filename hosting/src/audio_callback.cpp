/*
 * Turns JUCE's device notifications into a console log line followed by a call to the matching
 * stored handler; at device start the test tone receives the new rate in between.
 */
#include "hosting/audio_callback.h"

#include <iostream>
#include <sstream>

namespace vorrand::vexal {

void AudioCallback::audioDeviceAboutToStart(juce::AudioIODevice* device) {
  const double rate = device->getCurrentSampleRate();
  const int block_size = device->getCurrentBufferSizeSamples();
  // Counts active channels from a bit mask: with channels 0 and 3 on, this gives 2, not 4.
  const int inputs = device->getActiveInputChannels().countNumberOfSetBits();
  const int input_latency = device->getInputLatencyInSamples();
  const int outputs = device->getActiveOutputChannels().countNumberOfSetBits();
  const int output_latency = device->getOutputLatencyInSamples();
  std::ostringstream line;
  line << "[INFO] audio device will start: " << device->getName() << ", sample rate: " << rate
       << ", buffer size: " << block_size << ", inputs channels: " << inputs << " with latency "
       << input_latency << ", output channels: " << outputs << " with latency " << output_latency
       << '\n';
  std::cout << line.str() << std::flush;
  tone_->Prepare(rate);
  // Both channel counts precede both latencies here, unlike in the log line; all four are ints, so
  // a swap would still compile.
  about_to_start_(rate, block_size, inputs, outputs, input_latency, output_latency);
}

void AudioCallback::audioDeviceStopped() {
  std::cout << "[INFO] audio device stopped\n" << std::flush;
  stopped_();
}

void AudioCallback::audioDeviceError(const juce::String& message) {
  std::cout << "[INFO] audio device error: " << message << '\n' << std::flush;
  error_(message.toStdString());
}

}  // namespace vorrand::vexal
