#pragma once

#include <memory>

namespace juce {
class AudioPluginInstance;
}

namespace vorrand::vexal {

class BundledEffectInstance;

// An open editor window of a plugin instance; destroying it closes the window. UI thread only.
class PluginEditor {
 public:
  virtual ~PluginEditor() = default;
  // The user closed the window; the owner destroys the editor at its next chance.
  virtual bool IsClosePending() const = 0;
};

// Opens the editor windows. This library has no windows of its own, so that a program without
// one links no Qt Quick: the window library installs its factory at start-up
// (install_plugin_editor_windows), and without a factory no editor opens.
class PluginEditorFactory {
 public:
  virtual ~PluginEditorFactory() = default;
  // The editor over a built-in effect's parameters.
  virtual std::unique_ptr<PluginEditor> CreateBundledEffectEditor(
      BundledEffectInstance& effect) = 0;
  // The hosted plugin's own editor; none when the plugin has no editor.
  virtual std::unique_ptr<PluginEditor> CreateAudioPluginEditor(
      juce::AudioPluginInstance& plugin) = 0;
};

// UI thread. The factory must outlive its use; null removes it.
void set_plugin_editor_factory(PluginEditorFactory* factory);
PluginEditorFactory* plugin_editor_factory();

}  // namespace vorrand::vexal
