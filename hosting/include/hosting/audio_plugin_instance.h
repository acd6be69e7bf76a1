#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <optional>

#include "hosting/abstract_plugin_instance.h"
#include "hosting/plugin_editor.h"

namespace vorrand::vexal {

// A hosted LV2 or VST3 plugin over a JUCE plugin instance. Every operation does nothing when
// there is no JUCE instance.
class AudioPluginInstance final : public AbstractPluginInstance,
                                  private juce::AudioProcessorListener {
 public:
  explicit AudioPluginInstance(std::unique_ptr<juce::AudioPluginInstance> plugin);
  ~AudioPluginInstance() override;

  juce::AudioPluginInstance* GetJuceInstance() const { return plugin_.get(); }
  std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const override;
  std::vector<std::uint8_t> GetPluginState() const override;
  void SetPluginState(const std::vector<std::uint8_t>& state) override;
  bool HasPluginStateChanged() const override { return state_changed_.load(); }
  void ResetPluginStateChangeFlag() override { state_changed_.store(false); }
  // Destroys an editor whose window the user closed, then answers whether one is open.
  bool IsShowingEditor() override;
  // Opens the plugin's own editor through the installed factory; a plugin without one, or a
  // program without a factory, shows nothing.
  void ShowEditor() override;
  void CloseEditor() override { editor_.reset(); }
  // The open editor, or null.
  PluginEditor* Editor() const { return editor_.get(); }
  void Prepare(double sample_rate, int channel_count, int block_size) override;
  // De-interleaves into the plugin's buffer (extra plugin channels get the last strip channel),
  // runs the plugin, and writes back only when the plugin has at least the strip's channels.
  void Process(float* samples, int channel_count, int frame_count) override;
  void Reset() override;
  void Release() override;

 private:
  void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {
    state_changed_.store(true);
  }
  void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {
    state_changed_.store(true);
  }

  struct Buffers {
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
  };

  std::unique_ptr<juce::AudioPluginInstance> plugin_;
  std::atomic<bool> state_changed_{false};
  std::unique_ptr<PluginEditor> editor_;
  std::optional<Buffers> buffers_;
};

}  // namespace vorrand::vexal
