#pragma once

#include "hosting/audio_callback.h"
#include "hosting/audio_plugin_loader.h"
#include "orvo.h"

namespace vorrand::vexal {

class ProjectViewModel;

// The audio device's four events wired to the engine: prepare the plugins and the engine and
// report the latencies; render each block; stop. Errors were already logged by the device layer.
AudioCallback make_engine_audio_callback(OrvoAudioEngine& engine, AudioPluginLoader& loader,
                                         ProjectViewModel& project);

}  // namespace vorrand::vexal
