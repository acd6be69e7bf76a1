#pragma once

#include <cstdint>

extern "C" {

// The plugin-processing function handed to the engine: runs the AbstractPluginInstance at
// `plugin` on one block of interleaved samples, in place. A null plugin does nothing. Audio
// thread (or the export thread).
void process_plugin(void* plugin, float* samples, std::uint64_t channel_count,
                    std::uint64_t frame_count);
}
