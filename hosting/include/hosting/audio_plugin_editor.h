#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "hosting/audio_plugin_window.h"
#include "hosting/plugin_editor.h"

namespace vorrand::vexal {

// A hosted plugin's own editor: JUCE's component embedded in a Qt window that follows its size.
class AudioPluginEditor final : public PluginEditor, private juce::ComponentListener {
 public:
  // Takes over `editor`, which `plugin` created.
  AudioPluginEditor(juce::AudioPluginInstance& plugin, juce::AudioProcessorEditor* editor);
  ~AudioPluginEditor() override;

  bool IsClosePending() const override { return close_pending_; }
  AudioPluginWindow& Window() const { return *window_; }

 private:
  void componentMovedOrResized(juce::Component& component, bool, bool) override;

  juce::AudioPluginInstance& plugin_;
  std::unique_ptr<AudioPluginWindow> window_;
  std::unique_ptr<juce::AudioProcessorEditor> editor_;
  bool close_pending_ = false;
};

}  // namespace vorrand::vexal
