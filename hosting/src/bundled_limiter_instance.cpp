/*
 * Built-in limiter for interleaved audio. The JUCE limiter works on blocks with separate channels,
 * so Process copies the samples into buffer_, limits them in place and copies them back. Prepare
 * sizes that buffer and must run first.
 */
#include "hosting/bundled_limiter_instance.h"
#include "hosting/bundled_effect_description.h"

namespace vorrand::vexal {

BundledLimiterInstance::BundledLimiterInstance()
    : BundledEffectInstance({{"Threshold", " dB", 0, -50, 0}, {"Release", " ms", 0, 0, 300}}) {}

std::shared_ptr<BundledEffectDescription> BundledLimiterInstance::CreatePluginDescription() {
  return std::make_shared<BundledEffectDescription>("HalvoryFX:Limiter", "Limiter", "0.4.0");
}

std::shared_ptr<AbstractPluginDescription> BundledLimiterInstance::GetPluginDescription() const {
  return CreatePluginDescription();
}

void BundledLimiterInstance::Prepare(double sample_rate, int channel_count, int block_size) {
  channel_count_ = channel_count;
  block_size_ = block_size;
  // Buffer and limiter get at least one channel and one sample, while the members above keep the
  // real values for the checks in Process.
  buffer_.setSize(std::max(channel_count, 1), std::max(block_size, 1));
  limiter_.prepare({sample_rate, static_cast<juce::uint32>(std::max(block_size, 1)),
                    static_cast<juce::uint32>(std::max(channel_count, 1))});
  ApplyParametersNow();
}

void BundledLimiterInstance::ApplyParameters() {
  limiter_.setThreshold(static_cast<float>(ParameterValue(0)));
  limiter_.setRelease(static_cast<float>(ParameterValue(1)));
}

void BundledLimiterInstance::Process(float* samples, int channel_count, int frame_count) {
  // A larger block would overrun buffer_, so it passes through unchanged, as does one with a
  // different channel count.
  if (channel_count != channel_count_ || frame_count > block_size_ || channel_count == 0) {
    return;
  }
  ApplyPendingParameters();
  for (int channel = 0; channel < channel_count; ++channel) {
    float* target = buffer_.getWritePointer(channel);
    for (int frame = 0; frame < frame_count; ++frame) {
      // In stereo, frame 3 of channel 1 is read from index 3 * 2 + 1 = 7.
      target[frame] = samples[frame * channel_count + channel];
    }
  }
  juce::dsp::AudioBlock<float> block(buffer_);
  // Only the frames just filled are limited. After preparing for 512, a block of 200 would
  // otherwise send 312 stale frames through the limiter and disturb its state.
  auto part = block.getSubBlock(0, static_cast<std::size_t>(frame_count));
  limiter_.process(juce::dsp::ProcessContextReplacing<float>(part));
  for (int channel = 0; channel < channel_count; ++channel) {
    const float* source = buffer_.getReadPointer(channel);
    for (int frame = 0; frame < frame_count; ++frame) {
      samples[frame * channel_count + channel] = source[frame];
    }
  }
}

}  // namespace vorrand::vexal
