/*
 * Makes the editors for bundled effects and for hosted plugins through one factory, registered
 * process-wide by install_plugin_editor_windows.
 */
#include "hosting/plugin_editor_windows.h"

#include "hosting/audio_plugin_editor.h"
#include "hosting/bundled_effect_editor.h"

namespace vorrand::vexal {

namespace {

class PluginEditorWindows final : public PluginEditorFactory {
 public:
  std::unique_ptr<PluginEditor> CreateBundledEffectEditor(BundledEffectInstance& effect) override {
    return std::make_unique<BundledEffectEditor>(effect);
  }

  std::unique_ptr<PluginEditor> CreateAudioPluginEditor(
      juce::AudioPluginInstance& plugin) override {
    if (juce::AudioProcessorEditor* editor = plugin.createEditorIfNeeded()) {
      return std::make_unique<AudioPluginEditor>(plugin, editor);
    }
    // Null tells the caller that the plugin offered no editor.
    return nullptr;
  }
};

}  // namespace

void install_plugin_editor_windows() {
  // Static because the registered pointer outlives this call; calling again registers the same
  // object.
  static PluginEditorWindows windows;
  set_plugin_editor_factory(&windows);
}

}  // namespace vorrand::vexal
