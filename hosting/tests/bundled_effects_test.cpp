/*
 * Checks the four bundled effects without any window: how their parameters are saved and restored,
 * what they do to sound, and how descriptions create them. Parameter values go in as blobs built
 * by blob_of and come back through values_of. Sound runs through interleaved buffers that the
 * effects change in place, and settled_peak measures the level once attack and release have had
 * time to act.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "allocation_counter.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/bundled_effect_description.h"
#include "hosting/bundled_effects.h"
#include "hosting/process_plugin.h"

namespace vorrand::vexal {
namespace {

constexpr double rate = 48000;
constexpr int block = 256;

// Writes the 64 bits of each double lowest byte first, whatever the machine's own byte order, so n
// values give 8n bytes. The value 1.0 has the bits 0x3FF0000000000000 and becomes six zero bytes
// followed by F0 and 3F.
std::vector<std::uint8_t> blob_of(std::initializer_list<double> values) {
  std::vector<std::uint8_t> blob;
  for (double value : values) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int byte = 0; byte < 8; ++byte) {
      blob.push_back(static_cast<std::uint8_t>(bits >> (8 * byte)));
    }
  }
  return blob;
}

std::vector<double> values_of(const BundledEffectInstance& effect) {
  std::vector<double> values;
  for (const auto& parameter : effect.GetParameters()) {
    values.push_back(parameter.value());
  }
  return values;
}

// Runs `seconds` of a stereo sine of `amplitude` through the effect in blocks and answers the
// peak of the last tenth of a second of output.
float settled_peak(AbstractPluginInstance& effect, float amplitude, double seconds) {
  std::vector<float> samples(2 * block);
  float peak = 0.0f;
  // Rounds down to whole blocks: one second is 187.5 blocks and runs as 187.
  const int blocks = static_cast<int>(seconds * rate / block);
  for (int b = 0; b < blocks; ++b) {
    for (int i = 0; i < block; ++i) {
      // The phase comes from the running sample number b * block + i, so the sine continues
      // without a jump from one block to the next.
      const float value =
          amplitude * std::sin(2.0f * 3.14159265f * 440.0f * (b * block + i) / 48000.0f);
      samples[2 * i] = samples[2 * i + 1] = value;
    }
    process_plugin(&effect, samples.data(), 2, block);
    // 0.1 * 48000 / 256 truncates to 18, so of 187 blocks those from 169 on are measured. Earlier
    // peaks are left out because the effect is still settling.
    if (b >= blocks - static_cast<int>(0.1 * rate / block)) {
      for (float s : samples) {
        peak = std::max(peak, std::abs(s));
      }
    }
  }
  return peak;
}

TEST(BundledEffects, FreshBlobsHoldTheDefaultsAsLittleEndianDoubles) {
  EXPECT_EQ(BundledCompressorInstance().GetPluginState(), blob_of({-20, 2, 10, 250, 5}));
  // Four parameters of eight bytes each.
  EXPECT_EQ(BundledNoiseGateInstance().GetPluginState().size(), 32u);
  EXPECT_EQ(BundledLimiterInstance().GetPluginState(), blob_of({0, 0}));
  EXPECT_EQ(BundledGainInstance().GetPluginState(), blob_of({0, -1}));
}

TEST(BundledEffects, RestoringClampsIgnoresTheExcessAndRefusesPartialValues) {
  BundledGainInstance gain;
  // Gain has two parameters, so the third value is dropped.
  gain.SetPluginState(blob_of({-6, 1, 99}));
  EXPECT_EQ(values_of(gain), (std::vector<double>{-6, 1}));
  // Seven bytes don't fill a single double, so both values stay as they were.
  gain.SetPluginState(std::vector<std::uint8_t>(7, 0));
  EXPECT_EQ(values_of(gain), (std::vector<double>{-6, 1}));

  BundledCompressorInstance compressor;
  compressor.SetPluginState(blob_of({-30, 4, 500}));  // attack beyond its range; the rest stays
  EXPECT_EQ(values_of(compressor), (std::vector<double>{-30, 4, 300, 250, 5}));
  // Restoring a state doesn't count as a change, even when a value was clamped; an edit through
  // SetParameterFromEditor does.
  EXPECT_FALSE(compressor.HasPluginStateChanged());
  // The second parameter's lower bound is 1, so 0.5 is stored as 1.
  compressor.SetParameterFromEditor(1, 0.5);
  EXPECT_EQ(compressor.GetParameters()[1].value(), 1.0);
  EXPECT_TRUE(compressor.HasPluginStateChanged());
}

TEST(BundledEffects, GainScalesAndInvertsPolarity) {
  struct Case {
    double amount, polarity;
    float expected;
  };
  // Polarity 1 inverts and -1 keeps the sign. 6 dB is a factor of 10^(6/20), about 1.995, and
  // turns 0.5 into about 0.998. At -96 dB plain scaling would leave about 0.000008, more than the
  // tolerance of 0.000001, so this case demands true silence.
  for (const Case c : {Case{0, 1, -0.5f}, Case{0, -1, 0.5f}, Case{-96, -1, 0.0f},
                       Case{6, -1, 0.5f * std::pow(10.0f, 0.3f)}}) {
    BundledGainInstance gain;
    gain.SetPluginState(blob_of({c.amount, c.polarity}));
    std::vector<float> samples(3, 0.5f);  // a mono block: each sample exactly once
    process_plugin(&gain, samples.data(), 1, 3);
    for (float s : samples) {
      EXPECT_NEAR(s, c.expected, 1e-6f) << c.amount << " dB, polarity " << c.polarity;
    }
  }
}

TEST(BundledEffects, CompressorReducesALoudToneButNotAQuietOne) {
  BundledCompressorInstance compressor;
  compressor.SetPluginState(blob_of({-20, 4, 1, 50, 0}));  // no makeup gain
  compressor.Prepare(rate, 2, block);
  // 0.9 is about -0.9 dB, roughly 19 dB above the threshold of -20. An ideal 4:1 curve keeps a
  // quarter of that, giving about -15 dB or 0.17, so the bound of 0.5 leaves ample room.
  EXPECT_LT(settled_peak(compressor, 0.9f, 1.0), 0.5f);
  BundledCompressorInstance quiet;
  quiet.SetPluginState(blob_of({-20, 4, 1, 50, 0}));
  quiet.Prepare(rate, 2, block);
  // 0.01 is -40 dB, well below the threshold, so the tone must come out at its own level.
  EXPECT_NEAR(settled_peak(quiet, 0.01f, 1.0), 0.01f, 0.001f);
}

TEST(BundledEffects, LimiterHoldsItsCeilingAndGateClosesOnNoise) {
  BundledLimiterInstance limiter;
  limiter.SetPluginState(blob_of({-6, 50}));
  limiter.Prepare(rate, 2, block);
  // JUCE's limiter limits at the threshold and then makes the level up again to full scale, so
  // even a tone far above full scale comes out at full scale.
  EXPECT_LT(settled_peak(limiter, 4.0f, 1.0), 1.02f);

  BundledNoiseGateInstance gate;
  gate.SetPluginState(blob_of({-40, 100, 1, 50}));
  gate.Prepare(rate, 2, block);
  // The bound is a tenth of the input, which means the gate must take away at least 20 dB.
  EXPECT_LT(settled_peak(gate, 0.0003f, 2.0), 0.00003f);  // about -70 dB: shut
  BundledNoiseGateInstance open;
  open.SetPluginState(blob_of({-40, 100, 1, 50}));
  open.Prepare(rate, 2, block);
  // 0.5 is about -6 dB, far above the gate's threshold of -40, so the tone passes.
  EXPECT_NEAR(settled_peak(open, 0.5f, 1.0), 0.5f, 0.01f);
}

// Both effects were prepared for two channels and 256 frames. A block that doesn't fit must come
// back unchanged, sample for sample.
TEST(BundledEffects, UnexpectedChannelCountsAndLongBlocksPassThrough) {
  BundledCompressorInstance compressor;
  compressor.Prepare(rate, 2, block);
  BundledLimiterInstance limiter;
  limiter.Prepare(rate, 2, block);
  std::vector<float> samples(4 * block, 0.9f);
  compressor.Process(samples.data(), 1, block);
  // 512 frames of two channels are 1024 samples, exactly the whole buffer.
  limiter.Process(samples.data(), 2, 2 * block);  // longer than prepared
  for (float s : samples) {
    ASSERT_EQ(s, 0.9f);
  }
}

// The audio thread must not wait for the heap, so one block of each effect runs under the
// allocation check.
TEST(BundledEffects, ProcessingAtThePreparedSizeNeverAllocates) {
  BundledCompressorInstance compressor;
  BundledNoiseGateInstance gate;
  BundledLimiterInstance limiter;
  BundledGainInstance gain;
  std::vector<float> samples(2 * block, 0.25f);
  for (AbstractPluginInstance* effect :
       std::initializer_list<AbstractPluginInstance*>{&compressor, &gate, &limiter, &gain}) {
    effect->Prepare(rate, 2, block);
    // Handing an effect its own state changes no value but leaves the values pending, so the
    // measured block includes taking them up.
    effect->SetPluginState(effect->GetPluginState());  // new values wait for the next block
    EXPECT_NO_ALLOCATION(effect->Process(samples.data(), 2, block));
  }
}

// This library alone has no windows: the editor stays closed and the effect keeps working.
TEST(BundledEffects, WithoutEditorWindowsShowingTheEditorOpensNone) {
  BundledGainInstance gain;
  gain.ShowEditor();
  EXPECT_FALSE(gain.IsShowingEditor());
  EXPECT_EQ(gain.Editor(), nullptr);
  gain.CloseEditor();
  EXPECT_FALSE(gain.IsShowingEditor());
  gain.SetParameterFromEditor(0, -6.0);
  EXPECT_TRUE(gain.HasPluginStateChanged());
  std::vector<float> samples(2, 0.5f);
  process_plugin(&gain, samples.data(), 1, 2);
  // -6 dB is a factor of about 0.501, so 0.5 becomes about 0.25. Polarity is still at its default
  // of -1, which keeps the sign.
  EXPECT_NEAR(samples[0], 0.5f * std::pow(10.0f, -0.3f), 1e-6f);
}

TEST(BundledEffectDescription, CreatesPreparedEffectsByPortableId) {
  AudioPluginLoader loader;
  for (const auto& description : {BundledCompressorInstance::CreatePluginDescription(),
                                  BundledNoiseGateInstance::CreatePluginDescription(),
                                  BundledLimiterInstance::CreatePluginDescription(),
                                  BundledGainInstance::CreatePluginDescription()}) {
    EXPECT_EQ(description->GetFormatName(), "Built-in");
    EXPECT_EQ(description->GetCategory(), "Built-in Effect");
    EXPECT_EQ(description->GetManufacturerNameLowercase(), "corvane");
    EXPECT_EQ(description->GetVersion(), "0.4.0");
    // The loader is passed for the common interface; rate, channel count and block size are what
    // the new instance gets prepared with.
    auto instance = description->CreatePluginInstance(loader, rate, 2, block);
    ASSERT_NE(instance, nullptr) << description->GetPortableId();
    EXPECT_TRUE(instance->GetPluginDescription()->PortableIdMatches(description->GetPortableId()));
  }
  EXPECT_EQ(BundledNoiseGateInstance::CreatePluginDescription()->GetNameLowercase(), "noise gate");
  // The id has the built-in form but names no effect, so creation answers null instead of a
  // substitute.
  EXPECT_EQ(BundledEffectDescription("HalvoryFX:Echo", "Echo", "1")
                .CreatePluginInstance(loader, rate, 2, block),
            nullptr);
}

}  // namespace
}  // namespace vorrand::vexal
