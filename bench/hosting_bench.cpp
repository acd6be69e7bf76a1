// The built-in effects' processing cost per block, and what going through process_plugin adds
// to a hosted LV2 plugin compared with calling it directly.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "hosting/audio_plugin_description.h"
#include "hosting/audio_plugin_instance.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/bundled_effects.h"
#include "hosting/process_plugin.h"

namespace {

using namespace vorrand::vexal;

constexpr int frames = 256;

// Interleaved: frame i fills samples 2i and 2i + 1 with the same value. At the 48,000 Hz used
// below, 0.0626 radians per frame is a tone of about 478 Hz, peaking at 0.5.
std::vector<float> stereo_tone() {
  std::vector<float> samples(2 * frames);
  for (int i = 0; i < frames; ++i) {
    samples[2 * i] = samples[2 * i + 1] = 0.5f * std::sin(0.0626f * i);
  }
  return samples;
}

template <typename Effect>
void BM_BuiltInEffect(benchmark::State& state) {
  Effect effect;
  // The channel count and block length must match those passed to process_plugin in the loop.
  effect.Prepare(48000, 2, frames);
  auto samples = stereo_tone();
  // The tone is not refilled between iterations, so each call starts from whatever the previous
  // one left in the buffer.
  for (auto _ : state) {
    process_plugin(&effect, samples.data(), 2, frames);
    benchmark::DoNotOptimize(samples.data());
  }
  // Items are frames, not samples: a rate of 48 million per second means 1,000 times real time at
  // 48 kHz.
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_BuiltInEffect<BundledCompressorInstance>);
BENCHMARK(BM_BuiltInEffect<BundledNoiseGateInstance>);
BENCHMARK(BM_BuiltInEffect<BundledLimiterInstance>);
BENCHMARK(BM_BuiltInEffect<BundledGainInstance>);

// Debian's swh-lv2 "Simple amplifier", mono.
std::unique_ptr<AudioPluginInstance> amplifier(AudioPluginLoader& loader) {
  juce::OwnedArray<juce::PluginDescription> found;
  juce::LV2PluginFormat().findAllTypesForFile(found, "http://plugin.org.uk/swh-plugins/amp");
  if (found.isEmpty()) {
    return nullptr;
  }
  auto instance = AudioPluginDescription(*found[0]).CreatePluginInstance(loader, 48000, 1, frames);
  // Ownership passes through release() to the derived pointer type. The cast is unchecked, so the
  // created instance has to be an AudioPluginInstance; a null result stays null and reaches the
  // callers' check.
  return std::unique_ptr<AudioPluginInstance>(
      static_cast<AudioPluginInstance*>(instance.release()));
}

void BM_Lv2ThroughProcessPlugin(benchmark::State& state) {
  // Declared before the plugin so that it is destroyed after it.
  AudioPluginLoader loader;
  auto plugin = amplifier(loader);
  if (!plugin) {
    state.SkipWithError("swh-lv2 is not installed");
    // SkipWithError only marks the run as skipped; without this return the loop would be entered
    // with a null plugin.
    return;
  }
  std::vector<float> samples(frames, 0.25f);
  for (auto _ : state) {
    process_plugin(plugin.get(), samples.data(), 1, frames);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_Lv2ThroughProcessPlugin);

// The baseline for BM_Lv2ThroughProcessPlugin: same plugin, block length and starting signal, so
// the difference in time per iteration is what process_plugin adds.
void BM_Lv2CalledDirectly(benchmark::State& state) {
  AudioPluginLoader loader;
  auto plugin = amplifier(loader);
  if (!plugin) {
    state.SkipWithError("swh-lv2 is not installed");
    return;
  }
  // Borrowed from plugin, which has to stay alive for the whole loop.
  juce::AudioPluginInstance& juce_plugin = *plugin->GetJuceInstance();
  juce::AudioBuffer<float> buffer(1, frames);
  for (int i = 0; i < frames; ++i) {
    buffer.setSample(0, i, 0.25f);  // the same signal as through process_plugin
  }
  // processBlock requires a MIDI buffer; this one starts empty.
  juce::MidiBuffer midi;
  for (auto _ : state) {
    juce_plugin.processBlock(buffer, midi);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_Lv2CalledDirectly);

}  // namespace
