#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hosting/abstract_plugin_description.h"

namespace vorrand::vexal {

// One effect instance in a plugin slot, hosted or built-in. The engine holds it as an opaque
// handle and runs it through process_plugin on the audio thread (or the export thread for an
// export copy); everything else happens on the UI thread.
class AbstractPluginInstance {
 public:
  virtual ~AbstractPluginInstance() = default;

  virtual std::shared_ptr<AbstractPluginDescription> GetPluginDescription() const = 0;
  // The state blob stored in the model's plugin slot.
  virtual std::vector<std::uint8_t> GetPluginState() const = 0;
  virtual void SetPluginState(const std::vector<std::uint8_t>& state) = 0;
  virtual void CopyPluginStateTo(AbstractPluginInstance& other) const {
    other.SetPluginState(GetPluginState());
  }
  virtual bool HasPluginStateChanged() const = 0;
  virtual void ResetPluginStateChangeFlag() = 0;
  virtual bool IsShowingEditor() = 0;
  virtual void ShowEditor() = 0;
  virtual void CloseEditor() = 0;
  virtual void Prepare(double sample_rate, int channel_count, int block_size) = 0;
  // Audio thread: one block of `frame_count` frames of `channel_count` interleaved samples, in
  // place. Never allocates at the prepared block size.
  virtual void Process(float* samples, int channel_count, int frame_count) = 0;
  virtual void Reset() = 0;
  virtual void Release() = 0;
};

}  // namespace vorrand::vexal
