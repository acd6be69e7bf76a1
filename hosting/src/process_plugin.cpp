/*
 * Gives the engine a C function that turns an opaque plugin handle back into an
 * AbstractPluginInstance and processes the samples in place; a null handle leaves them untouched.
 */
#include "hosting/process_plugin.h"

#include "hosting/abstract_plugin_instance.h"
#include "orvo.h"

// The engine's declaration and this definition must agree.
static_assert(std::is_same_v<decltype(&process_plugin), OrvoPluginProcessFunction>);

extern "C" void process_plugin(void* plugin, float* samples, std::uint64_t channel_count,
                               std::uint64_t frame_count) {
  if (plugin != nullptr) {
    static_cast<vorrand::vexal::AbstractPluginInstance*>(plugin)->Process(
        samples, static_cast<int>(channel_count), static_cast<int>(frame_count));
  }
}
