/*
 * Common base of the bundled effects: it holds the parameters, saves and restores them and manages
 * the editor. A generation counter links changes to processing: ApplyPendingParameters compares it
 * with the last applied one and calls the derived ApplyParameters only when they differ.
 */
#include "hosting/bundled_effect_instance.h"

#include <bit>
#include <cstring>

namespace vorrand::vexal {

BundledEffectInstance::BundledEffectInstance(std::vector<AudioPluginParameter> parameters)
    : parameters_(std::move(parameters)) {}

BundledEffectInstance::~BundledEffectInstance() = default;

void BundledEffectInstance::ShowEditor() {
  editor_.reset();
  if (PluginEditorFactory* factory = plugin_editor_factory()) {
    editor_ = factory->CreateBundledEffectEditor(*this);
  }
}

bool BundledEffectInstance::IsShowingEditor() {
  if (editor_ && editor_->IsClosePending()) {
    editor_.reset();
  }
  return editor_ != nullptr;
}

// Stores 8 bytes per parameter in list order, without names, so five parameters give 40 bytes. The
// value 1.0 becomes six zero bytes, then F0 and 3F.
std::vector<std::uint8_t> BundledEffectInstance::GetPluginState() const {
  std::vector<std::uint8_t> state;
  state.reserve(parameters_.size() * 8);
  for (const AudioPluginParameter& parameter : parameters_) {
    const auto bits = std::bit_cast<std::uint64_t>(parameter.value());
    for (int byte = 0; byte < 8; ++byte) {
      state.push_back(static_cast<std::uint8_t>(bits >> (8 * byte)));  // little-endian
    }
  }
  return state;
}

void BundledEffectInstance::SetPluginState(const std::vector<std::uint8_t>& state) {
  // A length that is not a multiple of 8 is rejected before any parameter changes.
  if (state.size() % 8 != 0) {
    return;
  }
  // Shorter and longer states are accepted: 16 bytes set the first two parameters and leave the
  // rest as they were.
  const std::size_t count = std::min(parameters_.size(), state.size() / 8);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t bits = 0;
    for (int byte = 0; byte < 8; ++byte) {
      bits |= static_cast<std::uint64_t>(state[i * 8 + byte]) << (8 * byte);
    }
    parameters_[i].set_value(std::bit_cast<double>(bits));
  }
  UpdateParameters();
}

void BundledEffectInstance::SetParameterFromEditor(std::size_t index, double value) {
  if (index < parameters_.size()) {
    parameters_[index].set_value(value);
    ParametersChangedInEditor();
  }
}

void BundledEffectInstance::ApplyPendingParameters() {
  const std::uint64_t generation = generation_.load(std::memory_order_acquire);
  if (generation != applied_generation_) {
    // Recorded before the values are read, so a generation that advances meanwhile is noticed at
    // the next block.
    applied_generation_ = generation;
    ApplyParameters();
  }
}

// Applies the values even if none changed, as a freshly prepared processor needs them.
void BundledEffectInstance::ApplyParametersNow() {
  applied_generation_ = generation_.load(std::memory_order_acquire);
  ApplyParameters();
}

}  // namespace vorrand::vexal
