/*
 * Renders one channel block in a fixed order: voice, plugins, envelope, then gain and meter; the
 * plugins run even when the voice has no buffer, and only the envelope is skipped.
 */
#include "orvo/signals/channel_strips/channel_output.h"

namespace orvo {

void ChannelOutput::process(const VoiceState& voice, std::span<float> left_scratch,
                            std::span<float> right_scratch, const Resampler& resampler,
                            std::span<float> plugin_scratch, std::span<AudioFrame> out) {
  voice_.process(voice, left_scratch, right_scratch, resampler, out);
  run_plugins(out, plugin_scratch);
  if (voice.buffer) {
    envelope_.process(voice.envelope, out);  // fades act after the effects
  }
  apply_gain_and_meter(out);
}

}  // namespace orvo
