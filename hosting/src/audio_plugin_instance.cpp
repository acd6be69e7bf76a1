/*
 * Wraps a JUCE plugin so the host can prepare it, run audio through it, save and restore its state
 * and show its editor. Process needs the buffers made by Prepare: it spreads interleaved samples
 * over one buffer per channel, lets the plugin work in place and interleaves the result again.
 * With a null plugin the methods do nothing or return empty results.
 */
#include "hosting/audio_plugin_instance.h"

#include <cstdio>

#include "hosting/audio_plugin_description.h"

namespace vorrand::vexal {

AudioPluginInstance::AudioPluginInstance(std::unique_ptr<juce::AudioPluginInstance> plugin)
    : plugin_(std::move(plugin)) {
  if (plugin_) {
    plugin_->addListener(this);
  }
}

AudioPluginInstance::~AudioPluginInstance() {
  if (plugin_) {
    plugin_->removeListener(this);
  }
  buffers_.reset();
  editor_.reset();  // it holds the plugin's editor
  plugin_.reset();
}

void AudioPluginInstance::ShowEditor() {
  // The old editor goes first, so the plugin is not asked for a second one while the first is
  // alive.
  editor_.reset();
  if (!plugin_) {
    return;
  }
  if (PluginEditorFactory* factory = plugin_editor_factory()) {
    editor_ = factory->CreateAudioPluginEditor(*plugin_);
  }
}

// Also does the cleanup: closing the window only marks the editor, which is destroyed here at the
// next call.
bool AudioPluginInstance::IsShowingEditor() {
  if (editor_ && editor_->IsClosePending()) {
    editor_.reset();
  }
  return editor_ != nullptr;
}

std::shared_ptr<AbstractPluginDescription> AudioPluginInstance::GetPluginDescription() const {
  if (!plugin_) {
    return nullptr;
  }
  return std::make_shared<AudioPluginDescription>(plugin_->getPluginDescription());
}

std::vector<std::uint8_t> AudioPluginInstance::GetPluginState() const {
  if (!plugin_) {
    return {};
  }
  juce::MemoryBlock block;
  plugin_->getStateInformation(block);
  const auto* bytes = static_cast<const std::uint8_t*>(block.getData());
  return {bytes, bytes + block.getSize()};
}

void AudioPluginInstance::SetPluginState(const std::vector<std::uint8_t>& state) {
  if (plugin_) {
    plugin_->setStateInformation(state.data(), static_cast<int>(state.size()));
  }
}

// The channel count is ignored, because the plugin's own input and output totals decide the buffer
// size.
void AudioPluginInstance::Prepare(double sample_rate, int, int block_size) {
  if (!plugin_) {
    return;
  }
  const int inputs = plugin_->getTotalNumInputChannels();
  const int outputs = plugin_->getTotalNumOutputChannels();
  std::printf(
      "[INFO] Preparing '%s' with sample_rate: %.2f, buffer_size: %d, input: %d, output %d\n",
      plugin_->getName().toRawUTF8(), sample_rate, block_size, inputs, outputs);
  std::fflush(stdout);
  buffers_.emplace();
  // The plugin reads and writes the same buffer, so it must fit the larger side: 1 input and 2
  // outputs need 2 channels.
  buffers_->audio.setSize(std::max(inputs, outputs), block_size);
  plugin_->prepareToPlay(sample_rate, block_size);
}

void AudioPluginInstance::Process(float* samples, int channel_count, int frame_count) {
  if (!plugin_ || !buffers_) {
    return;
  }
  juce::AudioBuffer<float>& audio = buffers_->audio;
  if (frame_count != audio.getNumSamples()) {
    // Within the prepared size this keeps the allocation.
    audio.setSize(audio.getNumChannels(), frame_count, false, false, true);
  }
  const int plugin_channels = audio.getNumChannels();
  for (int channel = 0; channel < plugin_channels; ++channel) {
    float* target = audio.getWritePointer(channel);
    // Surplus plugin channels repeat the last strip channel: a mono strip feeds channel 0 to both
    // sides of a stereo plugin. With no strip channels this is -1, but the loop then writes
    // silence and does not use it.
    const int source = std::min(channel, channel_count - 1);
    for (int frame = 0; frame < frame_count; ++frame) {
      target[frame] = channel_count > 0 ? samples[frame * channel_count + source] : 0.0f;
    }
  }
  plugin_->processBlock(audio, buffers_->midi);
  if (plugin_channels < channel_count || audio.getNumSamples() < frame_count || frame_count <= 0 ||
      channel_count <= 0) {
    return;  // a plugin with fewer channels than the strip passes the block through
  }
  // Surplus plugin channels are dropped here: of 4 channels on a stereo strip, only 0 and 1 are
  // copied back.
  for (int channel = 0; channel < channel_count; ++channel) {
    const float* source = audio.getReadPointer(channel);
    for (int frame = 0; frame < frame_count; ++frame) {
      samples[frame * channel_count + channel] = source[frame];
    }
  }
}

void AudioPluginInstance::Reset() {
  if (plugin_) {
    plugin_->reset();
  }
}

void AudioPluginInstance::Release() {
  if (plugin_) {
    plugin_->releaseResources();
  }
}

}  // namespace vorrand::vexal
