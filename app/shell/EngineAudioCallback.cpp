/*
 * Ties the audio device's events to the engine through lambdas that keep the engine's address and
 * references to the loader and the project. All three must therefore outlive the returned
 * callback.
 */
#include "shell/EngineAudioCallback.h"

#include "hosting/process_plugin.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

AudioCallback make_engine_audio_callback(OrvoAudioEngine& engine, AudioPluginLoader& loader,
                                         ProjectViewModel& project) {
  OrvoAudioEngine* const handle = &engine;
  return AudioCallback(
      [handle, &loader, &project](double rate, int block, int inputs, int outputs,
                                  int input_latency, int output_latency) {
        // The plugins are prepared before the engine, which is given process_plugin to run them
        // with. Mind the argument order: the loader takes the rate first and the block size last,
        // the engine the reverse.
        loader.PrepareAllPluginsForPlayback(rate, outputs, block);
        orvo_audio_engine_prepare_audio_io(
            handle, static_cast<std::uint32_t>(block), static_cast<std::uint32_t>(inputs),
            static_cast<std::uint32_t>(outputs), process_plugin, rate);
        project.SetInputLatencyInSamples(input_latency);
        project.SetOutputLatencyInSamples(output_latency);
      },
      [handle](const float* const* in, int in_count, float* const* out, int out_count,
               int samples) {
        // Runs for each block, so it only widens the counts and forwards the buffers without
        // copying them.
        orvo_audio_engine_process_audio_io(handle, in, static_cast<std::uint64_t>(in_count), out,
                                           static_cast<std::uint64_t>(out_count),
                                           static_cast<std::uint64_t>(samples));
      },
      [handle] { orvo_audio_engine_stop_audio_io(handle); }, [](const std::string&) {});
}

}  // namespace vorrand::vexal
