#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "hosting/audio_plugin_loader.h"
#include "kelto.h"
#include "orvo.h"

namespace vorrand::vexal {

// The instances a layout push put into the engine's slots: the caller keeps each alive until
// the engine hands it back.
using MountedInstances = std::vector<std::shared_ptr<AbstractPluginInstance>>;

// Whether any track is soloed, and whether playback hears `track` (an id) then: mute wins over
// solo, and any solo silences every track that is not solo.
bool any_track_solo(KeltoController& controller);
bool is_track_heard(KeltoController& controller, std::uint64_t track, bool solo_somewhere);

// Sends the model's per-track settings to the engine: output gains under the solo and mute rule
// (mute wins over solo), the armed track's input gain, and the full plugin slot layout. Tracks
// past the engine's strips are not playable and are logged. UI thread.
[[nodiscard]] MountedInstances push_track_state_to_engine(KeltoController& controller,
                                                          OrvoAudioEngine& engine,
                                                          const AudioPluginLoader& loader);

// Only the gains of the above.
void push_track_gains(KeltoController& controller, OrvoAudioEngine& engine);

// Only the plugin slot layout of the above.
[[nodiscard]] MountedInstances push_plugin_slot_layout(KeltoController& controller,
                                                       OrvoAudioEngine& engine,
                                                       const AudioPluginLoader& loader);

}  // namespace vorrand::vexal
