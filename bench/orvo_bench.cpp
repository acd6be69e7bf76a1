// The engine's hot paths: one render quantum over 16 playing tracks (bare, and with the four
// built-in effects in every track's and the master's slots), the renderer's cost cases, and
// waveform queries.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "hosting/bundled_effects.h"
#include "hosting/process_plugin.h"
#include "orvo/engine/audio_renderer.h"
#include "orvo/playback/playback_sequence.h"
#include "orvo/realtime/scoped_flush_denormals.h"
#include "orvo/signals/channel_strips/channel_output.h"
#include "orvo/signals/channel_strips/master_output.h"
#include "orvo/signals/resampler.h"

namespace {

using namespace orvo;

constexpr std::uint32_t rate = 48000;
constexpr std::uint32_t quantum = 32;

// A tone that repeats every chunk, so that building an hour costs copies rather than sines.
DeferredShared<ChunkedLpcmBuffer> tone_buffer(DeferredCollector& collector, const char* path,
                                              std::uint16_t channels, std::uint64_t frames,
                                              std::uint32_t sample_rate = rate) {
  std::vector<float> tone(chunk_length);
  for (std::size_t i = 0; i < chunk_length; ++i) {
    tone[i] = 0.5f * std::sin(static_cast<float>(i) * 0.0313f);
  }
  auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(collector, collector, AudioBufferId(path),
                                                        channels, sample_rate, frames);
  for (std::size_t c = 0; c < buffer->number_of_chunks(); ++c) {
    buffer->set(c, LpcmDataChunk(std::vector<std::vector<float>>(channels, tone)));
  }
  return buffer;
}

// Compressor, gain, limiter and noise gate in the four slots of a strip. The instances stay owned
// by `owner`; the strip only holds their handles, as in the engine.
void mount_bundled_effects(
    OutputStrip& strip,
    std::vector<std::unique_ptr<vorrand::vexal::AbstractPluginInstance>>& owner) {
  using namespace vorrand::vexal;
  std::array<std::unique_ptr<AbstractPluginInstance>, plugin_slots_per_strip> effects{
      std::make_unique<BundledCompressorInstance>(), std::make_unique<BundledGainInstance>(),
      std::make_unique<BundledLimiterInstance>(), std::make_unique<BundledNoiseGateInstance>()};
  strip.update_plugin_callbacks({process_plugin});
  for (std::size_t slot = 0; slot < effects.size(); ++slot) {
    effects[slot]->Prepare(rate, 2, quantum);
    strip.update_plugin_handle(slot, effects[slot].get());
    owner.push_back(std::move(effects[slot]));
  }
}

// 16 tracks, each playing a one-minute stereo clip, summed into the master, all metered. With an
// argument of 1 every track and the master run the four built-in effects.
void BM_RenderQuantum16Tracks(benchmark::State& state) {
  DeferredCollector collector;
  ProjectSequence project(max_output_channels);
  for (std::size_t track = 0; track < max_output_channels; ++track) {
    project.track(track).add_clip(PlaybackClip{
        tone_buffer(collector, "/bench/voice.wav", 2, rate * 60), 0.0, 0.0, 60.0, 0.5, 0.5});
  }
  const PlaybackSequence sequence = PlaybackSequence::from(std::move(project));

  std::deque<ChannelOutput> strips;  // strips hold atomics and never move
  for (std::size_t i = 0; i < max_output_channels; ++i) {
    strips.emplace_back(rate, quantum, 2);
  }
  MasterOutput master(rate, quantum, 2);
  std::vector<std::unique_ptr<vorrand::vexal::AbstractPluginInstance>> effects;
  if (state.range(0) == 1) {
    for (auto& strip : strips) {
      mount_bundled_effects(strip, effects);
    }
    mount_bundled_effects(master, effects);
  }
  Resampler resampler(rate, 2);
  std::array<VoiceState, max_output_channels> voices;
  std::array<std::vector<AudioFrame>, max_output_channels> blocks;
  std::array<std::span<AudioFrame>, max_output_channels> views;
  for (std::size_t i = 0; i < max_output_channels; ++i) {
    blocks[i].resize(quantum);
    views[i] = blocks[i];
  }
  std::vector<float> left(quantum), right(quantum), plugin_scratch(quantum * 2);
  std::vector<AudioFrame> out(quantum);

  PositionInSamples playhead = rate;
  for (auto _ : state) {
    update_voice_states(sequence, std::nullopt, quantum, playhead, rate, voices);
    for (std::size_t i = 0; i < max_output_channels; ++i) {
      strips[i].process(voices[i], left, right, resampler, plugin_scratch, blocks[i]);
    }
    master.process(views, plugin_scratch, out);
    benchmark::DoNotOptimize(out.data());
    playhead += quantum;
    if (playhead > 50 * rate) {
      playhead = rate;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * quantum);
  // The share of a quantum's real-time budget (32 frames at 48 kHz) one quantum takes.
  state.counters["budget_used"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * quantum / rate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderQuantum16Tracks)->ArgName("effects")->Arg(0)->Arg(1);

// One render quantum of 16 tracks through the renderer's own entry point, as the device callback
// runs it (denormals flushed), for the cases that cost differently. bench/run sets each case
// against the same-rate render of the same chain; the headline is the worst of those ratios.
enum RenderCase : std::int64_t {
  same_rate,             // 48 kHz sources on a 48 kHz device
  resampled,             // 44.1 kHz sources on a 48 kHz device, the usual case
  fades,                 // every clip in a fade-in or fade-out
  tone_through_effects,  // the built-in effects on every strip, working on a tone
  silence_after_tone     // the same effects after the tone has ended: their followers decay
};

void BM_Render(benchmark::State& state) {
  const auto which = static_cast<RenderCase>(state.range(0));
  const bool with_effects = which == tone_through_effects || which == silence_after_tone;
  DeferredCollector collector;
  const std::uint32_t source_rate = which == resampled ? 44100 : rate;
  ProjectSequence project(max_output_channels);
  for (std::size_t track = 0; track < max_output_channels; ++track) {
    auto buffer =
        tone_buffer(collector, "/bench/voice.wav", 2, std::uint64_t{source_rate} * 60, source_rate);
    if (which == silence_after_tone) {
      // Ten seconds of tone, then the clip ends: the strips run on silence.
      project.track(track).add_clip(PlaybackClip{buffer, 0.0, 0.0, 10.0, 0.0, 0.0});
    } else {
      const double fade = which == fades ? 30.0 : 0.5;
      project.track(track).add_clip(PlaybackClip{buffer, 0.0, 0.0, 60.0, fade, fade});
    }
  }
  AudioRenderer renderer(
      collector, rate, quantum, 0, 2,
      DeferredShared<PlaybackSequence>::make(collector, PlaybackSequence::from(std::move(project))),
      process_plugin);
  AudioRendererContext context(rate, quantum, 2);
  std::vector<std::unique_ptr<vorrand::vexal::AbstractPluginInstance>> effects;
  if (with_effects) {
    for (std::size_t i = 0; i < max_output_channels; ++i) {
      mount_bundled_effects(*renderer.output_at_index(i), effects);
    }
    mount_bundled_effects(renderer.master_output(), effects);
  }
  std::vector<AudioFrame> input(quantum), output(quantum);
  const double start = which == silence_after_tone ? 9.0 : 1.0;
  renderer.set_playhead_position(start);
  renderer.set_is_playing(true);
  const ScopedFlushDenormals flush_denormals;
  if (which == silence_after_tone) {
    // Past the end of the tone, so that the followers have long decayed.
    while (renderer.playhead_position() < 20.0) {
      renderer.render(input, output, context);
    }
  }
  const double restart = which == silence_after_tone ? 20.0 : start;
  for (auto _ : state) {
    renderer.render(input, output, context);
    benchmark::DoNotOptimize(output.data());
    if (renderer.playhead_position() > 50.0) {
      renderer.set_playhead_position(restart);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * quantum);
  state.counters["budget_used"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * quantum / rate,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Render)
    ->ArgName("case")
    ->Arg(same_rate)
    ->Arg(resampled)
    ->Arg(fades)
    ->Arg(tone_through_effects)
    ->Arg(silence_after_tone);

// A one-hour mono recording drawn across 1920 columns, whole and zoomed in to ten seconds.
void BM_WaveformOfOneHour(benchmark::State& state) {
  static DeferredCollector collector;
  static const auto buffer =
      tone_buffer(collector, "/bench/hour.wav", 1, std::uint64_t{rate} * 3600);
  const double seconds = static_cast<double>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        buffer->get_decimated_data_for_region(600.0, 600.0 + seconds, 1920.0 / seconds));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 1920);
}
BENCHMARK(BM_WaveformOfOneHour)->Arg(3000)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
