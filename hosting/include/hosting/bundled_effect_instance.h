#pragma once

#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "hosting/abstract_plugin_instance.h"
#include "hosting/audio_plugin_parameter.h"
#include "hosting/plugin_editor.h"

namespace vorrand::vexal {

// A built-in effect: a fixed list of parameters, saved as one little-endian binary64 per
// parameter. New parameter values reach the DSP on the audio thread at the start of the next
// block, so the UI thread never touches DSP state while a block runs.
class BundledEffectInstance : public AbstractPluginInstance {
 public:
  explicit BundledEffectInstance(std::vector<AudioPluginParameter> parameters);
  ~BundledEffectInstance() override;

  std::vector<std::uint8_t> GetPluginState() const override;
  // Ignored unless the length is a multiple of 8; values are clamped to their ranges.
  void SetPluginState(const std::vector<std::uint8_t>& state) override;
  bool HasPluginStateChanged() const override { return state_changed_.load(); }
  void ResetPluginStateChangeFlag() override { state_changed_.store(false); }
  // Destroys an editor whose window the user closed, then answers whether one is open.
  bool IsShowingEditor() override;
  // Opens the installed factory's editor over the parameters; nothing without a factory.
  void ShowEditor() override;
  void CloseEditor() override { editor_.reset(); }
  void Release() override {}
  // The open editor, or null.
  PluginEditor* Editor() { return editor_.get(); }
  // The editor window's fixed size.
  virtual QSize EditorSize() const = 0;

  std::vector<AudioPluginParameter>& GetParameters() { return parameters_; }
  const std::vector<AudioPluginParameter>& GetParameters() const { return parameters_; }
  // UI thread: marks the current values to be applied at the start of the next block.
  void UpdateParameters() { ++generation_; }
  // UI thread, for an editor: sets a value and marks the state as changed.
  void SetParameterFromEditor(std::size_t index, double value);
  // UI thread, for an editor that stored new values itself: applies them at the next block and
  // marks the state as changed.
  void ParametersChangedInEditor() {
    UpdateParameters();
    state_changed_.store(true);
  }

 protected:
  double ParameterValue(std::size_t index) const { return parameters_[index].value(); }
  // Audio thread: applies the parameters when they changed since the last block.
  void ApplyPendingParameters();
  // Pushes the current values into the DSP object; called on the audio thread between blocks,
  // or on the UI thread while no block runs (Prepare).
  virtual void ApplyParameters() {}
  void ApplyParametersNow();

 private:
  std::vector<AudioPluginParameter> parameters_;
  std::atomic<bool> state_changed_{false};
  std::atomic<std::uint64_t> generation_{0};
  std::uint64_t applied_generation_ = 0;
  std::unique_ptr<PluginEditor> editor_;
};

}  // namespace vorrand::vexal
