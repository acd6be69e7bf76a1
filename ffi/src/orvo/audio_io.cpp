/*
 * Gives C callers access to the audio engine: transport, gains, level meters, recording and the
 * block callback that renders sound. Gain and meter calls go through the engine's renderer, which
 * may be absent, in which case setters do nothing and getters return a default. Block processing
 * depends instead on a slot holding an I/O context and two frame lists, which must be prepared
 * before the first block and is dropped when audio I/O stops. Nothing here locks the slot, so the
 * caller must not prepare or stop while a block is being processed.
 */
#include <algorithm>
#include <string>

#include <span>
#include "orvo/log.h"

#include "orvo.h"
#include "orvo/engine_handle.h"
#include "orvo/playback/playback_sequence.h"
#include "orvo/realtime/scoped_flush_denormals.h"
#include "orvo/signals/channel_strips/output_strip.h"
#include "orvo/signals/decibel.h"

extern "C" {

uint64_t orvo_get_output_channel_strip_count_max(void) {
  return orvo::max_output_channels;
}

uint64_t orvo_get_plugin_slot_count_max_per_output_channel(void) {
  return orvo::plugin_slots_per_strip;
}

float orvo_normalize_decibel(float decibel) {
  return orvo::normalize_decibel(decibel);
}

float orvo_decibel_to_magnitude(float decibel) {
  return orvo::decibel_to_magnitude(decibel);
}

float orvo_magnitude_to_decibel(float magnitude) {
  return orvo::magnitude_to_decibel(magnitude);
}

}  // extern "C"

namespace {

using orvo::AudioRenderer;

// The strip a gain or level call addresses, or none.
const orvo::OutputStrip* output_strip(const OrvoAudioEngine* engine, uint64_t index) {
  // There are two ways to get null: the engine has no renderer, or the renderer has no strip at
  // this index. Callers treat both alike.
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->output_at_index(index) : nullptr;
}

// Every gain setter passes its normalized argument through here, so strips hold magnitudes. The
// gain getters return the stored value without converting it back.
float stored_magnitude(float normalized) {
  return orvo::normalized_to_magnitude(normalized);
}

// Converts the two sides separately and keeps their order, first to first and second to second.
OrvoLevelPair in_decibels(std::pair<float, float> magnitudes) {
  return {orvo::magnitude_to_decibel(magnitudes.first),
          orvo::magnitude_to_decibel(magnitudes.second)};
}

}  // namespace

extern "C" {

void orvo_audio_engine_start_playback(OrvoAudioEngine* engine) {
  engine->engine.start_playback();
}

void orvo_audio_engine_stop_playback(OrvoAudioEngine* engine) {
  engine->engine.stop_playback();
}

bool orvo_audio_engine_is_playing(OrvoAudioEngine* engine) {
  return engine->engine.is_playing();
}

bool orvo_audio_engine_is_recording(OrvoAudioEngine* engine) {
  return engine->engine.is_recording();
}

double orvo_audio_engine_get_playhead_position(OrvoAudioEngine* engine) {
  return engine->engine.playhead_position();
}

void orvo_audio_engine_set_playhead_position(OrvoAudioEngine* engine, double seconds) {
  engine->engine.set_playhead_position(seconds);
}

// Returns 0 while the engine has no renderer, as do the buffer size and channel count getters
// below. Check for that before dividing by the result.
uint32_t orvo_audio_engine_get_sample_rate(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->sample_rate() : 0;
}

uint32_t orvo_audio_engine_get_buffer_size(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->buffer_size() : 0;
}

uint16_t orvo_audio_engine_get_input_channel_count(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->input_channel_count() : 0;
}

uint16_t orvo_audio_engine_get_master_output_channel_count(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->master_output().channel_count() : 0;
}

uint16_t orvo_audio_engine_get_output_channel_count_at_index(OrvoAudioEngine* engine,
                                                             uint64_t index) {
  const auto* strip = output_strip(engine, index);
  return strip ? strip->channel_count() : 0;
}

void orvo_audio_engine_set_input_gain(OrvoAudioEngine* engine, float normalized) {
  // Without a renderer the gain is dropped and not remembered, so it has to be set again once a
  // renderer exists.
  if (AudioRenderer* renderer = engine->engine.renderer()) {
    renderer->input().set_gain(stored_magnitude(normalized));
  }
}

void orvo_audio_engine_set_output_gain_at_index(OrvoAudioEngine* engine, uint64_t index,
                                                float normalized) {
  if (AudioRenderer* renderer = engine->engine.renderer()) {
    // An index without a strip is ignored, just like a missing renderer.
    if (auto* strip = renderer->output_at_index(index)) {
      strip->set_gain(stored_magnitude(normalized));
    }
  }
}

void orvo_audio_engine_set_master_output_gain(OrvoAudioEngine* engine, float normalized) {
  if (AudioRenderer* renderer = engine->engine.renderer()) {
    renderer->master_output().set_gain(stored_magnitude(normalized));
  }
}

// The fallback of 1.0 is unity gain as a magnitude, the same scale the setters store.
float orvo_audio_engine_get_input_gain(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->input().gain() : 1.0f;
}

float orvo_audio_engine_get_output_gain_at_index(OrvoAudioEngine* engine, uint64_t index) {
  const auto* strip = output_strip(engine, index);
  return strip ? strip->gain() : 1.0f;
}

float orvo_audio_engine_get_master_output_gain(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? renderer->master_output().gain() : 1.0f;
}

OrvoLevelPair orvo_audio_engine_get_input_peak_level(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  // The conversion runs only on real meter readings. Without a renderer the caller gets a
  // value-initialized pair that has not been through in_decibels.
  return renderer ? in_decibels(renderer->input().level_meter().peak_magnitude()) : OrvoLevelPair{};
}

OrvoLevelPair orvo_audio_engine_get_input_average_level(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? in_decibels(renderer->input().level_meter().average_magnitude())
                  : OrvoLevelPair{};
}

OrvoLevelPair orvo_audio_engine_get_output_peak_level_at_index(OrvoAudioEngine* engine,
                                                               uint64_t index) {
  const auto* strip = output_strip(engine, index);
  return strip ? in_decibels(strip->level_meter().peak_magnitude()) : OrvoLevelPair{};
}

OrvoLevelPair orvo_audio_engine_get_output_average_level_at_index(OrvoAudioEngine* engine,
                                                                  uint64_t index) {
  const auto* strip = output_strip(engine, index);
  return strip ? in_decibels(strip->level_meter().average_magnitude()) : OrvoLevelPair{};
}

OrvoLevelPair orvo_audio_engine_get_master_output_peak_level(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? in_decibels(renderer->master_output().level_meter().peak_magnitude())
                  : OrvoLevelPair{};
}

OrvoLevelPair orvo_audio_engine_get_master_output_average_level(OrvoAudioEngine* engine) {
  const AudioRenderer* renderer = engine->engine.renderer();
  return renderer ? in_decibels(renderer->master_output().level_meter().average_magnitude())
                  : OrvoLevelPair{};
}

// Builds the context and buffers that orvo_audio_engine_process_audio_io needs. Failure is only
// logged, and since the slot is assigned last, a failed call leaves the previous slot in place.
void orvo_audio_engine_prepare_audio_io(OrvoAudioEngine* engine, uint32_t buffer_size,
                                        uint32_t input_channel_count, uint32_t output_channel_count,
                                        OrvoPluginProcessFunction plugin_function,
                                        double sample_rate) {
  // Clamping comes before the cast because converting a double outside the uint32_t range is
  // undefined. So -1.0 becomes 0, 5000000000.0 becomes 4294967295, and 44100.5 is truncated to
  // 44100.
  const auto rate = static_cast<uint32_t>(std::clamp(sample_rate, 0.0, 4294967295.0));
  try {
    // Channel counts are capped before they are narrowed to 16 bits; otherwise 65536 would wrap
    // round to 0.
    auto context = engine->engine.create_audio_io_context(
        rate, buffer_size, static_cast<uint16_t>(std::min<uint32_t>(input_channel_count, 65535)),
        static_cast<uint16_t>(std::min<uint32_t>(output_channel_count, 65535)), plugin_function);
    // Both frame lists get the same length. Processing takes its piece size from the output list
    // alone and uses it to index the input list too.
    engine->slot = std::make_unique<OrvoAudioIoSlot>(
        OrvoAudioIoSlot{std::move(context), std::vector<orvo::AudioFrame>(buffer_size),
                        std::vector<orvo::AudioFrame>(buffer_size)});
  } catch (const std::exception& error) {
    orvo::log_line(std::string("failed to create audio I/O context: ") + error.what());
  }
}

// Interleaves the caller's separate channel arrays into stereo frames, runs the context, and
// splits the result back into channels. Each channel pointer that is used must cover frame_count
// samples.
void orvo_audio_engine_process_audio_io(OrvoAudioEngine* engine, const float* const* inputs,
                                        uint64_t input_channel_count, float* const* outputs,
                                        uint64_t output_channel_count, uint64_t frame_count) {
  OrvoAudioIoSlot* slot = engine->slot.get();
  // An empty list has to be refused as well as a missing slot: the piece size would be 0, and the
  // loop below would never advance. On this early return the outputs are not written.
  if (slot == nullptr || slot->output.empty()) {
    return;
  }
  // Lives until the function returns, so it covers each piece of the block.
  const orvo::ScopedFlushDenormals flush_denormals;
  // A device block longer than the prepared buffer size is a caller error; it is rendered in
  // pieces of the prepared size rather than overrunning the lists.
  for (uint64_t done = 0; done < frame_count;) {
    // With 1000 frames and a prepared size of 512, the first pass takes 512 and the second the
    // remaining 488. The minimum is taken in 64 bits, and the result fits size_t because it never
    // exceeds the list size.
    const auto n =
        static_cast<std::size_t>(std::min<uint64_t>(frame_count - done, slot->output.size()));
    for (std::size_t i = 0; i < n; ++i) {
      // Missing channels are filled with silence, so mono input reaches the left side only, and
      // with no input channels the inputs array is never read. Channels after the second are
      // ignored.
      slot->input[i].l = input_channel_count > 0 ? inputs[0][done + i] : 0.0f;
      slot->input[i].r = input_channel_count > 1 ? inputs[1][done + i] : 0.0f;
    }
    const auto output = std::span(slot->output).first(n);
    slot->context->process(std::span(slot->input).first(n), output);
    for (uint64_t channel = 0; channel < output_channel_count; ++channel) {
      float* out = outputs[channel] + done;
      for (std::size_t i = 0; i < n; ++i) {
        // Channels from the third on are written as zeros, because the device buffer would
        // otherwise keep whatever it held before. With a single output channel only the left side
        // is delivered.
        out[i] = channel == 0 ? output[i].l : channel == 1 ? output[i].r : 0.0f;
      }
    }
    done += n;
  }
}

// Destroys the context and both lists. Later blocks return early until the engine is prepared
// again, and calling this twice is harmless.
void orvo_audio_engine_stop_audio_io(OrvoAudioEngine* engine) {
  engine->slot.reset();
}

bool orvo_audio_engine_start_recording(OrvoAudioEngine* engine, uint64_t track_index,
                                       const char* path) {
  const auto text = orvo::ffi::utf8_argument(path);
  // An unusable path returns false without reaching the engine; otherwise the result is the
  // engine's own answer.
  return text && engine->engine.start_recording(static_cast<std::size_t>(track_index),
                                                std::filesystem::path(*text));
}

void orvo_audio_engine_stop_recording(OrvoAudioEngine* engine) {
  engine->engine.stop_recording();
}

}  // extern "C"
